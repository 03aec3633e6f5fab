/*
 * Tests how Kelvo picks its data folder and reads its command line, calling ChooseDataFolder and
 * ParseProgramOptions directly. It also runs the built program once against temporary folders to
 * watch a first start lay out an installation.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "app/data_folder.h"

// Where Kelvo works: the folder it is started in when that holds an
// installation, else the user's own data folder, made on the first start;
// --data names another.
class TestDataFolder : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void options_data();
    void options();
    void firstStartSetsUpTheFolder_data();
    void firstStartSetsUpTheFolder();
};

void TestDataFolder::choice_data() {
    QTest::addColumn<QStringList>("currentHolds");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("expected");  // current, named or perUser
    QTest::newRow("an installation here")
        << QStringList{"personnel.mdb", "questions.mdb"} << QString() << "current";
    // A part is enough: an incomplete installation is refused where it is,
    // never replaced by a fresh one somewhere else.
    QTest::newRow("only the settings file")
        << QStringList{"kelvoconf.ini"} << QString() << "current";
    QTest::newRow("an unfinished set-up") << QStringList{".kelvo-setup/"} << QString() << "current";
    QTest::newRow("only the pictures") << QStringList{"QuestionMap/"} << QString() << "current";
    // Files that are not installation parts do not count, so the per-user folder is chosen.
    QTest::newRow("other files") << QStringList{"notes.txt", "kelvo.lock"} << QString()
                                 << "perUser";
    QTest::newRow("nothing") << QStringList() << QString() << "perUser";
    // A --data name is taken even over an installation in the current folder.
    QTest::newRow("named wins") << QStringList{"personnel.mdb"} << "elsewhere"
                                << "named";
}

void TestDataFolder::choice() {
    QFETCH(QStringList, currentHolds);
    QFETCH(QString, named);
    QFETCH(QString, expected);
    QTemporaryDir current;
    for (const QString& part : currentHolds) {
        // A trailing slash marks a folder to make. Any other part becomes an empty file, which is
        // enough for it to count.
        if (part.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir(current.path()).mkdir(part.chopped(1)));
        } else {
            QFile file(current.filePath(part));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    // The per-user path is only text passed in, and the test never creates it. The choice
    // therefore rests on the current folder's contents and the name.
    const QString perUser = QStringLiteral("/home/someone/.local/share/kelvo");
    const DataFolderChoice choice = ChooseDataFolder(current.path(), named, perUser);
    if (expected == QLatin1String("current")) {
        QCOMPARE(choice.path, current.path());
        QVERIFY(!choice.perUser);
    } else if (expected == QLatin1String("named")) {
        // A relative name is resolved against the current folder, so "elsewhere" becomes the
        // current path joined with "elsewhere".
        QCOMPARE(choice.path, current.filePath(named));
        QVERIFY(!choice.perUser);
    } else {
        QCOMPARE(choice.path, perUser);
        QVERIFY(choice.perUser);
    }
}

void TestDataFolder::options_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("problem");
    QTest::newRow("none") << QStringList{"kelvo"} << false << false << QString() << false;
    QTest::newRow("help") << QStringList{"kelvo", "--help"} << true << false << QString() << false;
    QTest::newRow("-h") << QStringList{"kelvo", "-h"} << true << false << QString() << false;
    QTest::newRow("version") << QStringList{"kelvo", "--version"} << false << true << QString()
                             << false;
    QTest::newRow("data DIR") << QStringList{"kelvo", "--data", "/srv/kelvo"} << false << false
                              << "/srv/kelvo" << false;
    QTest::newRow("data=DIR") << QStringList{"kelvo", "--data=/srv/kelvo"} << false << false
                              << "/srv/kelvo" << false;
    // --data as the last argument has no folder, so the options report a problem and leave the
    // folder empty.
    QTest::newRow("data without folder")
        << QStringList{"kelvo", "--data"} << false << false << QString() << true;
    // Qt's own options pass through untouched.
    QTest::newRow("qt option") << QStringList{"kelvo", "-platform", "offscreen"} << false << false
                               << QString() << false;
}

void TestDataFolder::options() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, help);
    QFETCH(bool, version);
    QFETCH(QString, folder);
    QFETCH(bool, problem);
    const ProgramOptions options = ParseProgramOptions(arguments);
    QCOMPARE(options.help, help);
    QCOMPARE(options.version, version);
    QCOMPARE(options.dataFolder, folder);
    // Only whether a problem was reported is checked, not its wording.
    QCOMPARE(!options.problem.isEmpty(), problem);
}

void TestDataFolder::firstStartSetsUpTheFolder_data() {
    QTest::addColumn<bool>("named");
    QTest::newRow("the user's own folder") << false;
    QTest::newRow("a folder named with --data") << true;
}

// Started outside any installation, Kelvo sets up the data folder, takes its
// lock there and leaves the folder it was started in alone.
void TestDataFolder::firstStartSetsUpTheFolder() {
    QFETCH(bool, named);
    QTemporaryDir home;
    QTemporaryDir startedIn;
    QTemporaryDir other;
    // The child gets the offscreen platform and a temporary HOME. With the XDG data and config
    // variables removed, its per-user folder falls back to HOME/.local/share/kelvo inside the
    // temporary folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    const QString data = named ? other.filePath(QStringLiteral("exam-room"))
                               : home.filePath(QStringLiteral(".local/share/kelvo"));
    QProcess kelvo;
    // KELVO_PROGRAM is a compile-time string naming the program to run.
    kelvo.setProgram(QStringLiteral(KELVO_PROGRAM));
    if (named) {
        kelvo.setArguments({QStringLiteral("--data"), data});
    }
    // Started in an empty temporary folder, which holds no installation part, so the per-user or
    // named folder is used.
    kelvo.setWorkingDirectory(startedIn.path());
    kelvo.setProcessEnvironment(environment);
    kelvo.start();
    QVERIFY(kelvo.waitForStarted());
    // The program waits on its notice box (where the data is, change the
    // passwords) once the installation is made.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(data).filePath(QStringLiteral("exam.mdb"))), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(data).filePath(QStringLiteral("kelvo.lock"))),
                             10000);
    // The build folder goes once every part has moved out of it.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(QDir(data).filePath(QStringLiteral(".kelvo-setup"))),
                             10000);
    // The other installation parts must all be in place once the build folder has gone.
    for (const char* part :
         {"personnel.mdb", "questions.mdb", "QuestionMap", "questions.xls", "wordtest.docx"}) {
        QVERIFY2(QFile::exists(QDir(data).filePath(QString::fromUtf8(part))), part);
    }
    // The program is still running and waiting on its notice, so it is killed rather than waited
    // on.
    QCOMPARE(kelvo.state(), QProcess::Running);
    kelvo.kill();
    QVERIFY(kelvo.waitForFinished(30000));
    // The folder it was started in is left empty.
    QVERIFY(QDir(startedIn.path()).isEmpty());
}

QTEST_MAIN(TestDataFolder)
#include "test_data_folder.moc"
