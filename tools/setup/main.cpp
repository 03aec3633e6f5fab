// kelvo-setup: creates a Kelvo installation (the working folder the program runs in).

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>

#include "installation.h"

namespace {

void PrintHelp() {
    std::printf(
        "Usage: kelvo-setup DIR [--demo]\n"
        "\n"
        "Creates a new Kelvo installation in DIR (made if needed):\n"
        "  personnel.mdb, questions.mdb, exam.mdb  encrypted databases with every table;\n"
        "                                          LastPass holds the initial passwords\n"
        "  QuestionMap/                            folder of question pictures\n"
        "  questions.xls, examinee.xls             import templates\n"
        "\n"
        "An existing installation is never overwritten.\n"
        "Run Kelvo with DIR as its working folder.\n");
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.contains(QStringLiteral("--help")) ||
        args.contains(QStringLiteral("-h"))) {
        PrintHelp();
        return args.isEmpty() ? 2 : 0;
    }
    const bool demo = args.removeAll(QStringLiteral("--demo")) > 0;
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        PrintHelp();
        return 2;
    }
    QString error;
    const QStringList made = CreateInstallation(args.first(), &error);
    if (made.isEmpty()) {
        std::fprintf(stderr, "kelvo-setup: %s\n", qPrintable(error));
        return 1;
    }
    for (const QString& path : made) {
        std::printf("created %s\n", qPrintable(QDir::toNativeSeparators(path)));
    }
    if (demo) {
        std::fprintf(stderr, "kelvo-setup: demo content is not available in this build\n");
    }
    return 0;
}
