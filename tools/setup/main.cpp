// kelvo-setup: creates a Kelvo installation (the working folder the program runs in).

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <memory>

#include "data/private_files.h"
#include "demo.h"
#include "installation.h"

namespace {

void PrintHelp() {
    std::printf(
        "Usage: kelvo-setup DIR [--demo]\n"
        "       kelvo-setup --version | --help\n"
        "\n"
        "Creates a new Kelvo installation in DIR (made if needed):\n"
        "  personnel.mdb, questions.mdb, exam.mdb  encrypted databases with every table;\n"
        "                                          LastPass holds the initial passwords\n"
        "  QuestionMap/                            folder of question pictures\n"
        "  questions.xls, examinee.xls             import templates\n"
        "\n"
        "--demo adds sample content: departments, jobs and objects in kelvoconf.ini,\n"
        "subjects, questions with pictures, two papers, examinees, an exam open now\n"
        "and one that starts next week.\n"
        "\n"
        "An existing installation is never overwritten. The installation appears whole\n"
        "or not at all: run again after an interrupted run to finish it.\n"
        "Run Kelvo with DIR as its working folder.\n");
}

}  // namespace

int main(int argc, char* argv[]) {
    KeepNewFilesPrivate();
    // The demo draws its question pictures with text, which needs the GUI
    // side of Qt; no window is ever shown.
    bool wantsDemo = false;
    for (int i = 1; i < argc; ++i) {
        wantsDemo = wantsDemo || std::strcmp(argv[i], "--demo") == 0;
    }
    std::unique_ptr<QCoreApplication> application;
    if (wantsDemo) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.contains(QStringLiteral("--version"))) {
        std::printf("kelvo-setup %s\n", KELVO_VERSION);
        return 0;
    }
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
    DemoExaminee examinee;
    InstallationContent addDemo;
    if (demo) {
        addDemo = [&examinee](const QString& folder, QString* demoError) {
            if (AddDemoContent(folder, QDateTime::currentDateTime(), &examinee, demoError)) {
                return true;
            }
            *demoError = QStringLiteral("demo content: ") + *demoError;
            return false;
        };
    }
    const QStringList made = CreateInstallation(args.first(), &error, addDemo);
    if (made.isEmpty()) {
        std::fprintf(stderr, "kelvo-setup: %s\n", qPrintable(error));
        return 1;
    }
    for (const QString& path : made) {
        std::printf("created %s\n", qPrintable(QDir::toNativeSeparators(path)));
    }
    if (demo) {
        std::printf("added demo content\n");
        if (!examinee.name.isEmpty()) {
            std::printf("examinee to try: 姓名 %s, 部门 %s, 职务 %s\n", qPrintable(examinee.name),
                        qPrintable(examinee.department), qPrintable(examinee.job));
        }
    }
    return 0;
}
