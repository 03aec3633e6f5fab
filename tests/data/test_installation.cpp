/*
 * Tests that CreateInstallation builds a complete installation whose databases cannot be read
 * without the key. init gives each test a fresh installation in its own temporary folder. The
 * tests inspect it through CADOConn queries, the raw SQLite API, file signatures, stat permission
 * bits and the separate setup tool. Other tests build their own targets to cover leftovers beside
 * the target, folders that already hold files, and resuming cut-off runs. MissingInstallationParts
 * serves throughout as the completeness check.
 */
#include <sys/stat.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Must come before the sqlcipher header so that the header declares its codec functions.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "data/adoconn.h"
#include "data/passwords.h"
#include "data/schema.h"
#include "installation.h"
#include "records/vocabulary.h"
#include "scripted_seam.h"

class TestInstallation : public QObject {
    Q_OBJECT

private slots:
    void init();
    void everyTableAndColumn_data();
    void everyTableAndColumn();
    void lastPassHoldsTheInitialPasswords();
    void secondRunRefusesToOverwrite();
    void filesNeedTheKey();
    void templatesAreExcelWorkbooks();
    void madeWholeBesideTheTarget();
    void folderWithOtherFiles();
    void interruptedRunsAreFinishedOrRedone_data();
    void interruptedRunsAreFinishedOrRedone();
    void missingParts();

private:
    // Reassigned in every init, which deletes the previous temporary folder and its installation,
    // so no test sees another's changes.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before each test function and before each data row, so even the per-table checks each get a
// new installation. An empty return means failure, and the error text becomes the failure message.
void TestInstallation::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QString error;
    QVERIFY2(!CreateInstallation(m_dir->path(), &error).isEmpty(), qPrintable(error));
}

// Each row gives a database file, a table, and its expected columns in declared order with
// lowercase types. exampaper and testpaper share one column list.
void TestInstallation::everyTableAndColumn_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");  // name:type, …
    const QString paper = QStringLiteral(
        "编号:integer 名称:text 科目:text 科目选项:text 单选题:text 单选分值:text 判断题:text "
        "判断分值:text 多选题:text 多选分值:text 单选题数:integer 判断题数:integer "
        "多选题数:integer 单选总分:real 判断总分:real 多选总分:real 总题数:integer 满分:text "
        "创建时间:text 备注:text");
    QTest::newRow("LastPass") << kPersonnelDb << "LastPass"
                              << "系统管理员密码:text 考试管理员密码:text";
    QTest::newRow("examinee") << kPersonnelDb << "examinee"
                              << "ID:integer 编号:integer 姓名:text 部门:text 职务:text";
    QTest::newRow("ExamArrange") << kPersonnelDb << "ExamArrange"
                                 << "考试号:integer 编号:integer 考试名称:text 试卷名称:text "
                                    "开始时间:text 结束时间:text 考试时限:text 合格分数:text "
                                    "时效:text 保存码:text 备注:text";
    QTest::newRow("JoinExam")
        << kPersonnelDb << "JoinExam"
        << "ID:integer 编号:integer 姓名:text 部门:text 职务:text "
           "考试号:integer eid:integer 数字码:integer 辅助码:integer 备注:text";
    QTest::newRow("ExamScore") << kPersonnelDb << "ExamScore"
                               << "ID:integer 编号:integer 姓名:text 部门:text 职务:text "
                                  "考试号:integer 考试名称:text 试卷名:text 组卷时间:text "
                                  "考试时间:text 考试用时:text 判断码:text 数字码:integer "
                                  "32位码:text eid:integer";
    QTest::newRow("ExamAnswer") << kPersonnelDb << "ExamAnswer"
                                << "ID:integer 成绩ID:integer 题序:integer 题数:integer "
                                   "试题ID:integer 题型:text 编码号:text 分值:text 答题:text "
                                   "正误:integer 得分:text 备注:text";
    QTest::newRow("bank question") << kQuestionsDb << "question"
                                   << "ID:integer 编号:integer 科目:text 题型:text 题干:text "
                                      "答案:text A:text B:text C:text D:text 难度:text 对象:text "
                                      "图片:integer";
    QTest::newRow("Subject") << kQuestionsDb << "Subject"
                             << "编号:integer 科目:text";
    QTest::newRow("exampaper") << kQuestionsDb << "exampaper" << paper;
    QTest::newRow("testpaper") << kQuestionsDb << "testpaper" << paper;
    QTest::newRow("interim") << kExamDb << "interim"
                             << "科目:text 题型:text 题干:text 答案:text A:text B:text C:text "
                                "D:text 难度:text 对象:text 图片:integer 分值:real 试题ID:integer";
    QTest::newRow("exam question") << kExamDb << "question"
                                   << "编号:integer 科目:text 题型:text 题干:text 答案:text "
                                      "A:text B:text C:text D:text 难度:text 对象:text "
                                      "编码号:text 分值:real 图片:integer 备注:text 答题:text "
                                      "试题ID:integer";
}

void TestInstallation::everyTableAndColumn() {
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QString, columns);
    CADOConn conn;
    QVERIFY(conn.Connect(m_dir->filePath(file)));
    CRecordset info = conn.Query(QStringLiteral("pragma table_info(%1)").arg(table));
    QStringList actual;
    for (info.MoveFirst(); !info.IsEOF(); info.MoveNext()) {
        actual << info.GetString(QStringLiteral("name")) + QLatin1Char(':') +
                      info.GetString(QStringLiteral("type")).toLower();
    }
    QCOMPARE(actual.join(QLatin1Char(' ')), columns);
    CRecordset version = conn.Query(QStringLiteral("pragma user_version"));
    QCOMPARE(version.At(0, 0).toInt(), kSchemaVersion);
}

// LastPass must hold exactly three rows, and row i of each role's column must equal hashes[i] for
// that role's initial password.
void TestInstallation::lastPassHoldsTheInitialPasswords() {
    CADOConn conn;
    QVERIFY(conn.Connect(m_dir->filePath(kPersonnelDb)));
    CRecordset rs = conn.Query(QStringLiteral("select * from LastPass"));
    QCOMPARE(rs.GetRecordCount(), 3);
    for (AdminRole role : {AdminRole::SystemAdmin, AdminRole::ExamAdmin}) {
        const auto hashes = PasswordHashes(role, InitialPassword(role));
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(rs.At(row, rs.ColumnIndex(PasswordColumn(role))).toString(), hashes[row]);
        }
    }
    // If both roles shared one initial password, the loop above could not tell the two columns
    // apart.
    QVERIFY(InitialPassword(AdminRole::SystemAdmin) != InitialPassword(AdminRole::ExamAdmin));
}

// Takes a snapshot of the personnel database before a second run on the same folder. The run must
// fail, say "already", and leave the file byte-for-byte unchanged.
void TestInstallation::secondRunRefusesToOverwrite() {
    const QByteArray before = [&] {
        QFile file(m_dir->filePath(kPersonnelDb));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    QString error;
    QVERIFY(CreateInstallation(m_dir->path(), &error).isEmpty());
    QVERIFY(error.contains(QStringLiteral("already")));
    QFile file(m_dir->filePath(kPersonnelDb));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);

    // The command-line tool says the same and fails.
    QProcess tool;
    // KELVO_SETUP_PATH is the tool's path. It gets the target folder as its only argument and has
    // 30 seconds to exit with code 1.
    tool.start(QStringLiteral(KELVO_SETUP_PATH), {m_dir->path()});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY(tool.readAllStandardError().contains("already"));
}

// Opens each database with plain SQLite and no key. Opening succeeds because the header is not
// read until the first statement. That statement must then fail with SQLITE_NOTADB, meaning the
// bytes are not a readable plain database.
void TestInstallation::filesNeedTheKey() {
    for (const QString& name : {kPersonnelDb, kQuestionsDb, kExamDb}) {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(m_dir->filePath(name).toUtf8().constData(), &db,
                                 SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        const int rc =
            sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        // Closed before the comparison, because a failing QCOMPARE returns from the function and
        // would otherwise leak the handle.
        sqlite3_close(db);
        QCOMPARE(rc, SQLITE_NOTADB);
    }
}

// Checks that the QuestionMap folder exists and that both spreadsheet templates start with the
// expected eight-byte header.
void TestInstallation::templatesAreExcelWorkbooks() {
    QVERIFY(QDir(m_dir->filePath(QStringLiteral("QuestionMap"))).exists());
    for (const char* name : {"questions.xls", "examinee.xls"}) {
        QFile file(m_dir->filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compound-document signature of an Excel 97-2003 workbook.
        QCOMPARE(file.read(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
    }
}

namespace {

// Lists names sorted and includes hidden entries, so a leftover dot-folder such as a build folder
// shows up in comparisons.
QStringList Entries(const QString& dir) {
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Gives the seven expected top-level names plus any extras, sorted the same way as Entries so the
// two lists compare directly.
QStringList Installed(const QStringList& others = {}) {
    QStringList names =
        QStringList{"QuestionMap",   "exam.mdb",      "examinee.xls", "personnel.mdb",
                    "questions.mdb", "questions.xls", "wordtest.docx"} +
        others;
    names.sort();
    return names;
}

}  // namespace

// Puts a hidden leftover from a cut-off build next to the target before running. Afterwards the
// parent must hold only the target. Every path, from the target down through QuestionMap, must be
// 0700 if a folder and 0600 if a file.
void TestInstallation::madeWholeBesideTheTarget() {
    QTemporaryDir parent;
    const QString target = parent.filePath(QStringLiteral("work"));
    // What a run cut off while building left beside the target.
    QVERIFY(QDir(parent.path()).mkpath(QStringLiteral(".work.kelvo-setup-a1b2c3/QuestionMap")));
    QString error;
    QVERIFY2(!CreateInstallation(target, &error).isEmpty(), qPrintable(error));
    QCOMPARE(Entries(target), Installed());
    // Nothing else is left beside it. Everything in it, the folder itself
    // included, is its owner's alone: anyone else who could read a database
    // could open it with the program's key.
    QCOMPARE(Entries(parent.path()), QStringList({"work"}));
    QDirIterator all(target, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    // The target itself is checked too, not just what the iterator walks.
    QStringList checked{target};
    while (all.hasNext()) {
        checked << all.next();
    }
    // Guards against the permission loop passing on an empty or short walk.
    QVERIFY(checked.size() > Installed().size());
    for (const QString& path : checked) {
        struct stat made;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &made) == 0);
        // Masks the mode to its permission bits and prints it in octal. Appending the path to both
        // sides makes a mismatch name the offending entry.
        QCOMPARE(
            QString::number(made.st_mode & 0777, 8) + QLatin1Char(' ') + path,
            QString::number(QFileInfo(path).isDir() ? 0700 : 0600, 8) + QLatin1Char(' ') + path);
    }
    QVERIFY(MissingInstallationParts(target).isEmpty());
}

// A folder that already holds a file must still accept an installation. The file must remain next
// to the installed parts and leave nothing missing.
void TestInstallation::folderWithOtherFiles() {
    QTemporaryDir target;
    QFile notes(target.filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("mine") == 4);
    notes.close();
    QString error;
    QVERIFY2(!CreateInstallation(target.path(), &error).isEmpty(), qPrintable(error));
    QCOMPARE(Entries(target.path()), Installed({"notes.txt"}));
    QVERIFY(MissingInstallationParts(target.path()).isEmpty());
}

void TestInstallation::interruptedRunsAreFinishedOrRedone_data() {
    // Unmarked rows instead delete personnel.mdb from the build folder, so it is visibly
    // incomplete.
    QTest::addColumn<bool>("marked");  // the build was finished before the cut
    // Counts from the start of moveOrder. For example, 3 moves questions.mdb, exam.mdb and
    // QuestionMap, leaving the other four parts in the build folder.
    QTest::addColumn<int>("moved");    // parts moved into place before the cut
    QTest::newRow("cut while building") << false << 0;
    QTest::newRow("cut before moving") << true << 0;
    QTest::newRow("cut while moving") << true << 3;
}

// Fakes a cut-off run by moving a finished installation from m_dir into ".kelvo-setup" inside a
// folder that holds notes.txt. A rerun must then finish or redo the work, leave no build folder,
// and produce a personnel database with its three LastPass rows.
void TestInstallation::interruptedRunsAreFinishedOrRedone() {
    QFETCH(bool, marked);
    QFETCH(int, moved);
    // The state a run inside a folder with other files leaves when cut off:
    // its build folder, complete or not, and some parts already in place.
    QTemporaryDir target;
    QFile notes(target.filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    const QString build = target.filePath(QStringLiteral(".kelvo-setup"));
    for (const QString& name : Entries(m_dir->path())) {
        QVERIFY(QDir().mkpath(build));
        QVERIFY(QFile::rename(m_dir->filePath(name), build + QLatin1Char('/') + name));
    }
    if (marked) {
        QFile mark(build + QStringLiteral("/.complete"));
        QVERIFY(mark.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QFile::remove(build + QStringLiteral("/personnel.mdb")));
    }
    const QStringList moveOrder = {"questions.mdb", "exam.mdb", "QuestionMap"};
    for (int i = 0; i < moved; ++i) {
        QVERIFY(
            QFile::rename(build + QLatin1Char('/') + moveOrder[i], target.filePath(moveOrder[i])));
    }
    // Before the rerun, the leftover build folder is itself reported as a missing or wrong part.
    QVERIFY(MissingInstallationParts(target.path()).contains(QStringLiteral(".kelvo-setup")));

    QString error;
    QVERIFY2(!CreateInstallation(target.path(), &error).isEmpty(), qPrintable(error));
    QCOMPARE(Entries(target.path()), Installed({"notes.txt"}));
    QVERIFY(MissingInstallationParts(target.path()).isEmpty());
    CADOConn conn;
    QVERIFY(conn.Connect(target.filePath(kPersonnelDb)));
    QCOMPARE(conn.Query(QStringLiteral("select * from LastPass")).GetRecordCount(), 3);
}

// Deleting one database and the map folder must report exactly those two, in this order. A folder
// is marked with a trailing slash.
void TestInstallation::missingParts() {
    QVERIFY(MissingInstallationParts(m_dir->path()).isEmpty());
    QVERIFY(QFile::remove(m_dir->filePath(kExamDb)));
    QVERIFY(QDir(m_dir->filePath(QStringLiteral("QuestionMap"))).removeRecursively());
    QCOMPARE(MissingInstallationParts(m_dir->path()),
             QStringList({QStringLiteral("exam.mdb"), QStringLiteral("QuestionMap/")}));
}

// Builds a main that runs the tests without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestInstallation)
#include "test_installation.moc"
