// kelvo-setup: creates a Kelvo installation (the working folder the program
// runs in), on one PC or on an exam room's PostgreSQL server.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <memory>

#include "data/private_files.h"
#include "data/schema.h"
#include "demo.h"
#include "installation.h"

namespace {

// Prints the usage text to standard output; every misuse below prints it and then exits with 2, so
// 2 means a usage error and 1 a failed setup.
void PrintHelp() {
    std::printf(
        "Usage: kelvo-setup DIR [--demo]\n"
        "       kelvo-setup [DIR] --server CONNECTION [--demo | --from OLD]\n"
        "       kelvo-setup DIR --server CONNECTION --join [--seat] [--pooled]\n"
        "       kelvo-setup --server CONNECTION --upgrade\n"
        "       kelvo-setup --roles-script\n"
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
        "An exam room keeps what every PC shares on a PostgreSQL server.\n"
        "CONNECTION is a libpq connection string (\"host=... dbname=... user=...\") or\n"
        "\"service=NAME\"; passwords belong in ~/.pgpass or the service file, never here.\n"
        "  --server CONNECTION           makes Kelvo's tables on an empty database\n"
        "                                (with --demo, the sample content too); with DIR,\n"
        "                                DIR becomes this PC's working folder\n"
        "  --server CONNECTION --from OLD  copies the installation in folder OLD to an\n"
        "                                empty database in one transaction and checks\n"
        "                                every seal there\n"
        "  --join                        makes DIR a working folder for another PC of an\n"
        "                                existing server installation; --seat makes it an\n"
        "                                exam seat (only 我要考试); --pooled says that\n"
        "                                CONNECTION is a pooler in transaction mode\n"
        "                                (PgBouncer), as an exam room's seats use\n"
        "  --upgrade                     brings the tables of an existing server\n"
        "                                installation up to this version of Kelvo\n"
        "                                (one transaction) and renews the grants\n"
        "  --roles-script                prints kelvo-roles.sql (roles kelvo_admin and\n"
        "                                kelvo_seat and their grants)\n"
        "\n"
        "An existing installation is never overwritten. The installation appears whole\n"
        "or not at all: run again after an interrupted run to finish it.\n"
        "Run Kelvo with DIR as its working folder.\n");
}

// Takes the value after `option` out of `args`; empty when absent. False
// when the option is there without a value.
bool TakeValue(QStringList& args, const QString& option, QString* value) {
    // Only the first occurrence is taken; a second "--server X" stays in args and later makes
    // args.size() exceed 1, which prints the usage.
    const int at = static_cast<int>(args.indexOf(option));
    if (at < 0) {
        return true;
    }
    // A value that starts with "--" is another option, so "--server --demo" counts as a missing
    // value rather than taking "--demo" as the connection.
    if (at + 1 >= args.size() || args[at + 1].startsWith(QLatin1String("--"))) {
        return false;
    }
    *value = args[at + 1];
    // Removes the option and its value, e.g. ["D:/k", "--server", "service=exam"] leaves ["D:/k"]
    // with *value "service=exam", so what stays in args can be read as the folder.
    args.remove(at, 2);
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Called before the application object exists and before any file is made.
    KeepNewFilesPrivate();
    // The demo draws its question pictures with text, which needs the GUI
    // side of Qt; no window is ever shown.
    bool wantsDemo = false;
    // argv is scanned by hand because the kind of application object has to be chosen before any
    // exists, and QCoreApplication::arguments() is only available after one is made.
    for (int i = 1; i < argc; ++i) {
        wantsDemo = wantsDemo || std::strcmp(argv[i], "--demo") == 0;
    }
    std::unique_ptr<QCoreApplication> application;
    if (wantsDemo) {
        // A platform the user set in the environment is kept; only an unset one becomes offscreen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Drops the program name, so an empty list means no arguments at all.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.contains(QStringLiteral("--version"))) {
        std::printf("kelvo-setup %s\n", KELVO_VERSION);
        return 0;
    }
    if (args.isEmpty() || args.contains(QStringLiteral("--help")) ||
        args.contains(QStringLiteral("-h"))) {
        PrintHelp();
        // Help that was asked for exits 0; help shown because nothing was given exits 2.
        return args.isEmpty() ? 2 : 0;
    }
    // Only recognised as the sole argument; mixed with others it stays in args, starts with '-',
    // and is rejected as a folder below.
    if (args == QStringList{QStringLiteral("--roles-script")}) {
        std::printf("%s;\n", qPrintable(ServerRolesStatement()));
        return 0;
    }
    // removeAll takes out every copy, so a repeated flag counts once, and afterwards args holds
    // only the option values and the folder.
    const bool upgrade = args.removeAll(QStringLiteral("--upgrade")) > 0;
    const bool demo = args.removeAll(QStringLiteral("--demo")) > 0;
    const bool join = args.removeAll(QStringLiteral("--join")) > 0;
    const bool seat = args.removeAll(QStringLiteral("--seat")) > 0;
    const bool pooled = args.removeAll(QStringLiteral("--pooled")) > 0;
    QString server;
    QString from;
    // If --server is misused, --from is never examined; either failure prints the usage.
    if (!TakeValue(args, QStringLiteral("--server"), &server) ||
        !TakeValue(args, QStringLiteral("--from"), &from)) {
        PrintHelp();
        return 2;
    }
    const bool onServer = !server.isEmpty();
    // --upgrade goes with --server alone: any folder, other flag or --from is a usage error.
    if (upgrade) {
        // The upgrade touches the server only.
        if (!onServer || !args.isEmpty() || demo || join || seat || pooled || !from.isEmpty()) {
            PrintHelp();
            return 2;
        }
        QString error;
        const QString name = UpgradeServerInstallation(server, &error);
        if (name.isEmpty()) {
            std::fprintf(stderr, "kelvo-setup: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("the database on %s is at schema version %d\n", qPrintable(name),
                    kSchemaVersion);
        return 0;
    }
    // A folder is needed but with --server; --from, --join and --seat belong
    // to a server; a copy brings its own content.
    if (args.size() > 1 || (args.isEmpty() && !onServer) ||
        (!args.isEmpty() && args.first().startsWith(QLatin1Char('-'))) ||
        (!onServer && (join || seat || !from.isEmpty())) || (join && (demo || !from.isEmpty())) ||
        (join && args.isEmpty()) || (seat && !join) || (pooled && !join) ||
        (demo && !from.isEmpty())) {
        // Rejected examples: "D --seat --server X" (seat without join), "--join --server X" (join
        // without a folder), "--server X --demo --from OLD" (a copy brings its own content);
        // "--server X" with no folder passes.
        PrintHelp();
        return 2;
    }
    // Empty only on the server path, since the check above refuses a missing folder without
    // --server; the target then gets no working folder.
    const QString folder = args.isEmpty() ? QString() : args.first();
    QString error;
    // Filled by AddDemoContent through the lambda's reference; it lives until main returns, after
    // every call that can run addDemo.
    DemoExaminee examinee;
    // Stays an empty function without --demo.
    InstallationContent addDemo;
    if (demo) {
        addDemo = [&examinee](const QString& dir, QString* demoError) {
            // The clock is read when the content is added, so "an exam open now" is relative to
            // that moment.
            if (AddDemoContent(dir, QDateTime::currentDateTime(), &examinee, demoError)) {
                return true;
            }
            *demoError = QStringLiteral("demo content: ") + *demoError;
            return false;
        };
    }
    QStringList made;
    if (!onServer) {
        made = CreateInstallation(folder, &error, addDemo);
    } else {
        // Aggregate order follows the struct: connection, folder, seat, pooled.
        const ServerTarget target{server, folder, seat, pooled};
        // join and --from were made exclusive above, so at most one of the first two branches
        // applies; otherwise a fresh server installation is made.
        if (join) {
            made = JoinServerInstallation(target, &error);
        } else if (!from.isEmpty()) {
            made = CopyInstallationToServer(from, target, &error);
        } else {
            made = CreateServerInstallation(target, &error, addDemo);
        }
    }
    // Every creator returns an empty list on failure with the reason in error.
    if (made.isEmpty()) {
        std::fprintf(stderr, "kelvo-setup: %s\n", qPrintable(error));
        return 1;
    }
    for (const QString& path : made) {
        std::printf("created %s\n", qPrintable(QDir::toNativeSeparators(path)));
    }
    // from is non-empty only when the copy branch ran and succeeded, so this line reports the seal
    // check done before commit.
    if (!from.isEmpty()) {
        std::printf("copied %s to the server; every seal holds there\n",
                    qPrintable(QDir::toNativeSeparators(from)));
    }
    if (demo) {
        std::printf("added demo content\n");
        // The examinee is printed only when the demo filled in a name.
        if (!examinee.name.isEmpty()) {
            std::printf("examinee to try: 姓名 %s, 部门 %s, 职务 %s\n", qPrintable(examinee.name),
                        qPrintable(examinee.department), qPrintable(examinee.job));
        }
    }
    return 0;
}
