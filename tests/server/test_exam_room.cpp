// An exam room on a PostgreSQL server: kelvo-setup makes, copies and joins
// installations there, and the two roles let each PC do its part only.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "app/admin_passwords.h"
#include "data/adoconn.h"
#include "data/data_source.h"
#include "data/open_data.h"
#include "data/pg_session.h"
#include "data/schema.h"
#include "data/seals.h"
#include "data/settings_file.h"
#include "demo.h"
#include "expected_seals.h"
#include "fixtures.h"
#include "installation.h"
#include "records/answer_rows.h"
#include "records/exam_questions.h"
#include "records/exam_rows.h"
#include "records/progress_mark.h"
#include "records/result_rows.h"
#include "scripted_seam.h"
#include "taking/entry.h"
#include "taking/grading.h"
#include "temp_installation.h"
#include "test_server.h"

namespace {

// Outcome of one kelvo-setup run. exitCode stays -1 when the run times out or does not exit
// normally.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs kelvo-setup from the path given at build time and waits up to 300000 ms, which is five
// minutes. On a timeout the default Run is returned with no output. On a crash the exit code is
// -1, but the output is still read.
Run Setup(const QStringList& arguments) {
    QProcess setup;
    setup.start(QStringLiteral(KELVO_SETUP_PATH), arguments);
    Run run;
    if (!setup.waitForFinished(300000)) {
        return run;
    }
    run.exitCode = setup.exitStatus() == QProcess::NormalExit ? setup.exitCode() : -1;
    run.out = QString::fromUtf8(setup.readAllStandardOutput());
    run.err = QString::fromUtf8(setup.readAllStandardError());
    return run;
}

// Opens a connection of its own to the given server and returns the first cell of the query as a
// number. It returns -1 when connecting or querying fails, so a failure cannot be mistaken for a
// count of 0.
qint64 CountOn(const QString& connection, const QString& sql) {
    CADOConn conn;
    if (!conn.ConnectServer(connection)) {
        return -1;
    }
    const CRecordset rs = conn.Query(sql);
    return rs.IsOpen() ? rs.At(0, 0).toLongLong() : -1;
}

// A login of the cluster that is a member of `group`, for this test only.
QString LoginIn(const QString& group, const QString& databaseConnection) {
    // The process id together with a counter keeps names apart across calls and across test
    // processes running at once. In process 4242, the second call makes kelvo_login_4242_2.
    static int made = 0;
    const QString name =
        QStringLiteral("kelvo_login_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    // The role is created over the cluster connection from TestServer(). Any failure gives an
    // empty text, which callers check.
    CADOConn admin;
    if (!admin.ConnectServer(TestServer()) ||
        !admin.Execute(QStringLiteral("create role %1 login in role %2").arg(name, group))) {
        return {};
    }
    QString connection = databaseConnection;
    // Only the first "user=kelvo" is replaced with the new login. A connection text without it
    // comes back unchanged.
    return connection.replace(QStringLiteral("user=kelvo"), QStringLiteral("user=") + name);
}

// An installation made by kelvo-setup --demo in `folder` where the demo
// examinee has sat the open exam.
bool MakeSatDemo(const QString& folder) {
    // The run is stopped here, before the working directory is changed, if setup fails.
    if (Setup({folder, QStringLiteral("--demo")}).exitCode != 0) {
        return false;
    }
    const QString previous = QDir::currentPath();
    // The entry and grading calls below open their databases by name, such as kExamDb, so the new
    // installation's folder is made current. It is restored on every path that follows.
    QDir::setCurrent(folder);
    ScopedScriptedSeam seam;
    const QDateTime now = QDateTime::currentDateTime();
    const EntryQueryResult open = QueryOpenExams(QStringLiteral("王芳"), QStringLiteral("教务处"),
                                                 QStringLiteral("科员"), now);
    ExamTicket ticket;
    // The exam counts as sat only when exactly one exam is open and the examinee entered it. The
    // answers are then graded with 300 seconds used, recorded 300 seconds after now.
    bool sat = open.exams.size() == 1 &&
               EnterExam(open.exams[0].examNo, open.exams[0].examName, QStringLiteral("王芳"),
                         QStringLiteral("教务处"), QStringLiteral("科员"), now,
                         &ticket) == EnterResult::Entered;
    if (sat) {
        CADOConn exam;
        sat = exam.Connect(kExamDb) && !GradeAndRecord(exam, ticket, 300, now.addSecs(300)).failed;
    }
    QDir::setCurrent(previous);
    return sat;
}

// Adds count examinees named prefix followed by 1 … count, all in 车间 as 工人. Each Participant keeps
// what AddExaminee returned for that examinee.
std::vector<Participant> People(const QString& prefix, int count) {
    std::vector<Participant> people;
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("%1%2").arg(prefix).arg(i);
        people.push_back(
            {name, QStringLiteral("车间"), QStringLiteral("工人"),
             fixtures::AddExaminee(name, QStringLiteral("车间"), QStringLiteral("工人"))});
    }
    return people;
}

// Builds a result from row r of a "select ID, 姓名" recordset. The score is 50 + r so that each
// participant's result differs: row 0 gets 50 and row 23 gets 73.
ResultRecord ResultOf(const CRecordset& rows, int r, qint64 examNo, const QString& examName) {
    ResultRecord record;
    record.participantId = rows.At(r, 0).toLongLong();
    record.examineeName = rows.At(r, 1).toString();
    record.department = QStringLiteral("车间");
    record.job = QStringLiteral("工人");
    record.examNo = examNo;
    record.paperName = QStringLiteral("安全试卷");
    record.paperTime = fixtures::TimeText(-20);
    record.examName = examName;
    record.score = 50 + r;
    record.passed = true;
    record.examTime = fixtures::TimeText(0);
    record.timeUsed = QStringLiteral("00h05m00s");
    return record;
}

// 编号 of every row of the table: 1 … count, each once.
bool NumberedInOrder(const QString& table) {
    // The counts are equal only when every row's 编号 lies within 1 … count and no two rows share
    // one. Three rows numbered 1, 2, 2 give 2 against 3, and so do rows numbered 1, 2, 4.
    return fixtures::Count(kPersonnelDb,
                           QStringLiteral("select count(distinct 编号) from %1 where 编号 between "
                                          "1 and (select count(*) from %1)")
                               .arg(table)) ==
           fixtures::Count(kPersonnelDb, QStringLiteral("select count(*) from %1").arg(table));
}

}  // namespace

class TestExamRoom : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void setupMakesAServerInstallation();
    void copyKeepsRowsSealsAndPictures();
    void aBrokenSealStopsTheCopy_data();
    void aBrokenSealStopsTheCopy();
    void aSeatReadsWhatAnExamShowsAndWritesOnlyThroughTheServer();
    void aSeatSitsTheExamAndOffersNothingElse();
    void seatsRecordingAtOnceKeepNumbersAndCount_data();
    void seatsRecordingAtOnceKeepNumbersAndCount();
    void administrationDuringAnExamNeverStopsItsSeats();
    void endingFromManySeatsIsOneWrite();
    void seatsWorkOnWhileAnAdministratorWrites();
    void setupUpgradesAnOlderServerAndRefusesANewer();
    void anOwnersUpgradeLeavesTheSeatsOnlyTheFunctions();
};

void TestExamRoom::initTestCase() {
    // A QSKIP in initTestCase skips every test function of the class, so without a test cluster
    // nothing here runs.
    if (TestServer().isEmpty()) {
        QSKIP("runs against the test cluster only");
    }
}

void TestExamRoom::setupMakesAServerInstallation() {
    TestServerDatabase database;
    QVERIFY(database.IsValid());
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("room"));
    // One call makes the folder, fills the empty server database and adds the demo content.
    const Run made = Setup(
        {folder, QStringLiteral("--server"), database.Connection(), QStringLiteral("--demo")});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    QVERIFY(made.out.contains(QStringLiteral("examinee to try")));
    // The PC keeps its working copy, the templates and the server it uses;
    // the shared databases are on the server.
    for (const QString& name : {kExamDb, QStringLiteral("QuestionMap"),
                                QStringLiteral("questions.xls"), QStringLiteral("kelvoconf.ini")}) {
        QVERIFY2(QFileInfo::exists(QDir(folder).filePath(name)), qPrintable(name));
    }
    // The personnel database lives only on the server, so no file of that name may appear in the
    // folder.
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(kPersonnelDb)));
    QCOMPARE(ProfileFile(QDir(folder).filePath(QStringLiteral("kelvoconf.ini")))
                 .GetString(QStringLiteral("server"), QStringLiteral("connection")),
             database.Connection());
    // Through a separate connection, the server holds three LastPass rows, at least 60 questions,
    // at least 3 pictures, and the current schema version.
    QCOMPARE(CountOn(database.Connection(), QStringLiteral("select count(*) from LastPass")), 3);
    QVERIFY(CountOn(database.Connection(), QStringLiteral("select count(*) from question")) >= 60);
    QVERIFY(CountOn(database.Connection(), QStringLiteral("select count(*) from kelvo_picture")) >=
            3);
    QCOMPARE(CountOn(database.Connection(), QStringLiteral("select max(版本) from kelvo_version")),
             kSchemaVersion);

    // A database that holds anything is never set up again.
    const Run again = Setup({QStringLiteral("--server"), database.Connection()});
    // Exit code 1 with "不是空的" marks the refusal. The database keeps what it held.
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains(QStringLiteral("不是空的")), qPrintable(again.err));
    // A password never goes into a connection text.
    const Run password =
        Setup({QStringLiteral("--server"), database.Connection() + QStringLiteral(" password=x")});
    QCOMPARE(password.exitCode, 1);
    QVERIFY2(password.err.contains(QStringLiteral("密码")), qPrintable(password.err));

    // Another PC, an exam seat, joins the installation.
    const QString seat = dir.filePath(QStringLiteral("seat"));
    const Run joined = Setup({seat, QStringLiteral("--server"), database.Connection(),
                              QStringLiteral("--join"), QStringLiteral("--seat")});
    QVERIFY2(joined.exitCode == 0, qPrintable(joined.err));
    QString problem;
    const DataSource source = ConfiguredDataSource(seat, &problem);
    QVERIFY(problem.isEmpty());
    QVERIFY(source.seat);
    QCOMPARE(source.server, database.Connection());
    QVERIFY(!source.pooled);
    QVERIFY(QFileInfo::exists(QDir(seat).filePath(kExamDb)));

    // A seat behind a pooler says so in its settings; only a joining PC can.
    const QString pooledSeat = dir.filePath(QStringLiteral("pooled"));
    const Run pooled =
        Setup({pooledSeat, QStringLiteral("--server"), database.Connection(),
               QStringLiteral("--join"), QStringLiteral("--seat"), QStringLiteral("--pooled")});
    QVERIFY2(pooled.exitCode == 0, qPrintable(pooled.err));
    QVERIFY(ConfiguredDataSource(pooledSeat, &problem).pooled);
    // Asking for a pooler without --join fails with exit code 2, not with the 1 of the refusals
    // above.
    QCOMPARE(Setup({dir.filePath(QStringLiteral("office")), QStringLiteral("--server"),
                    database.Connection(), QStringLiteral("--pooled")})
                 .exitCode,
             2);
}

void TestExamRoom::copyKeepsRowsSealsAndPictures() {
    // A PC's installation where the demo examinee has sat the open exam.
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old"));
    QVERIFY(MakeSatDemo(old));
    // The last question is gone; its identity was handed out all the same.
    qint64 deletedQuestion = 0;
    {
        CADOConn questions;
        QVERIFY(questions.Connect(QDir(old).filePath(kQuestionsDb)));
        // The highest question identity is deleted after it was handed out. After the copy, the
        // server must continue above it rather than reuse it.
        deletedQuestion =
            questions.Query(QStringLiteral("select max(ID) from question")).At(0, 0).toLongLong();
        QVERIFY(questions.Execute(QStringLiteral("delete from question where ID=?"),
                                  {deletedQuestion}));
    }
    TestServerDatabase database;
    QVERIFY(database.IsValid());
    const QString folder = dir.filePath(QStringLiteral("room"));
    // The copy runs from the sat installation's files into the empty server database.
    const Run copied = Setup(
        {folder, QStringLiteral("--server"), database.Connection(), QStringLiteral("--from"), old});
    QVERIFY2(copied.exitCode == 0, qPrintable(copied.err));

    // Every row with its identity and its seal, every picture, the settings.
    CADOConn file;
    CADOConn server;
    QVERIFY(server.ConnectServer(database.Connection()));
    // Each table is read from both sides with the same order text. Every column is compared as
    // text, looked up by name, so column positions may differ between the file and the server.
    for (const auto& [name, table, order] :
         {std::tuple{kPersonnelDb, QStringLiteral("JoinExam"), QStringLiteral("ID")},
          std::tuple{kPersonnelDb, QStringLiteral("ExamScore"), QStringLiteral("ID")},
          std::tuple{kPersonnelDb, QStringLiteral("ExamAnswer"), QStringLiteral("ID")},
          std::tuple{kPersonnelDb, QStringLiteral("ExamArrange"), QStringLiteral("考试号")},
          std::tuple{kPersonnelDb, QStringLiteral("LastPass"), QStringLiteral("rowid")},
          std::tuple{kQuestionsDb, QStringLiteral("question"), QStringLiteral("ID")},
          std::tuple{kQuestionsDb, QStringLiteral("exampaper"), QStringLiteral("rowid")},
          std::tuple{kQuestionsDb, QStringLiteral("testpaper"), QStringLiteral("rowid")}}) {
        QVERIFY(file.Connect(QDir(old).filePath(name)));
        const CRecordset before =
            file.Query(QStringLiteral("select * from %1 order by %2").arg(table, order));
        const CRecordset after =
            server.Query(QStringLiteral("select * from %1 order by %2").arg(table, order));
        // A table with no rows would compare equal vacuously, so each copied table must hold
        // something.
        QVERIFY(before.GetRecordCount() > 0);
        QCOMPARE(after.GetRecordCount(), before.GetRecordCount());
        for (int row = 0; row < before.GetRecordCount(); ++row) {
            for (const QString& column : before.ColumnNames()) {
                QCOMPARE(after.At(row, after.ColumnIndex(column)).toString(),
                         before.At(row, before.ColumnIndex(column)).toString());
            }
        }
    }
    // The server holds one picture row for each .bmp file in the old installation's QuestionMap
    // folder.
    QCOMPARE(server.Query(QStringLiteral("select count(*) from kelvo_picture")).At(0, 0).toInt(),
             QDir(QDir(old).filePath(QStringLiteral("QuestionMap")))
                 .entryList({QStringLiteral("*.bmp")})
                 .size());
    const CRecordset settings = server.Query(QStringLiteral("select 内容 from kelvo_setting"));
    QVERIFY(settings.GetString(QStringLiteral("内容")).contains(QStringLiteral("教务处")));
    // New rows continue after the copied identities.
    const qint64 last =
        server.Query(QStringLiteral("select max(ID) from JoinExam")).At(0, 0).toLongLong();
    // Insert returns the new identity, which must be exactly one above the highest copied ID.
    QCOMPARE(server.Insert(QStringLiteral("insert into JoinExam (编号) values (0)")), last + 1);
    // No identity is handed out twice.
    QCOMPARE(server.Insert(QStringLiteral("insert into question (编号) values (0)")),
             deletedQuestion + 1);
}

void TestExamRoom::aBrokenSealStopsTheCopy_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("named");
    // Each row names a change made to the file and the table that the copy's error must name.
    QTest::newRow("a participant") << "update JoinExam set 数字码=数字码+1 where ID=3"
                                   << "JoinExam";
    QTest::newRow("a kept answer changed") << "update ExamAnswer set 答题='B' where 题序=1"
                                           << "ExamAnswer";
    QTest::newRow("a kept answer removed") << "delete from ExamAnswer where 题序=2"
                                           << "ExamAnswer";
}

void TestExamRoom::aBrokenSealStopsTheCopy() {
    QFETCH(QString, change);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old"));
    QVERIFY(MakeSatDemo(old));
    {
        CADOConn file;
        QVERIFY(file.Connect(QDir(old).filePath(kPersonnelDb)));
        QVERIFY(file.Execute(change));
        // SQLite's changes() reports rows touched by the last statement. Requiring 1 makes sure
        // each data row really breaks one sealed row.
        QCOMPARE(file.Query(QStringLiteral("select changes()")).At(0, 0).toInt(), 1);
    }
    TestServerDatabase database;
    QVERIFY(database.IsValid());
    // The copy is given no folder this time, only the server and the source.
    const Run copied =
        Setup({QStringLiteral("--server"), database.Connection(), QStringLiteral("--from"), old});
    QCOMPARE(copied.exitCode, 1);
    QVERIFY2(copied.err.contains(named), qPrintable(copied.err));
    // One transaction: the database is as empty as before.
    QCOMPARE(CountOn(database.Connection(),
                     QStringLiteral("select count(*) from information_schema.tables where "
                                    "table_schema=current_schema()")),
             0);
}

void TestExamRoom::aSeatReadsWhatAnExamShowsAndWritesOnlyThroughTheServer() {
    TempInstallation inst;
    QVERIFY(inst.IsValid());
    QString error;
    // AddDemoContent fills the installation's server database. The two logins join it as members
    // of the administrators' role and of the seats' role.
    QVERIFY2(AddDemoContent(inst.Path(), QDateTime::currentDateTime(), nullptr, &error),
             qPrintable(error));
    const QString admin = LoginIn(QStringLiteral("kelvo_admin"), CurrentDataSource().server);
    const QString seat = LoginIn(QStringLiteral("kelvo_seat"), CurrentDataSource().server);
    QVERIFY(!admin.isEmpty() && !seat.isEmpty());

    CADOConn byAdmin;
    QVERIFY(byAdmin.ConnectServer(admin));
    QCOMPARE(byAdmin.Query(QStringLiteral("select count(*) from LastPass")).At(0, 0).toInt(), 3);
    // An update that sets a column to itself changes no data but still needs the right to write.
    // The same device appears in the refused list below.
    QVERIFY(byAdmin.Execute(QStringLiteral("update examinee set 职务=职务")));

    CADOConn bySeat;
    QVERIFY(bySeat.ConnectServer(seat));
    // Reads what an exam shows and the entry checks.
    for (const QString& table :
         {QStringLiteral("ExamArrange"), QStringLiteral("JoinExam"), QStringLiteral("ExamProgress"),
          QStringLiteral("exampaper"), QStringLiteral("testpaper"), QStringLiteral("kelvo_picture"),
          QStringLiteral("kelvo_setting")}) {
        QVERIFY2(bySeat.Query(QStringLiteral("select count(*) from %1").arg(table)).IsOpen(),
                 qPrintable(table));
    }
    // Nothing else: no standard answer, no result, no mark, no table written.
    const QStringList refused{
        QStringLiteral("select * from LastPass"),
        QStringLiteral("select * from examinee"),
        QStringLiteral("select 答案 from question"),
        QStringLiteral("select * from kelvo_sheet"),
        QStringLiteral("select * from ExamScore"),
        QStringLiteral("select * from ExamAnswer"),
        QStringLiteral("insert into ExamScore (编号, 姓名, 部门, 职务, 考试号, 判断码) "
                       "values (1, '王芳', '教务处', '科员', 1, '1286.0')"),
        QStringLiteral("update ExamScore set 判断码='1286.0'"),
        QStringLiteral("delete from ExamScore"),
        QStringLiteral("insert into ExamAnswer (成绩ID, 题序) values (0, 0)"),
        QStringLiteral("update JoinExam set 辅助码=辅助码, 备注=备注"),
        QStringLiteral("update JoinExam set 姓名='x'"),
        QStringLiteral("insert into JoinExam (编号, 姓名) values (99, 'x')"),
        QStringLiteral("delete from JoinExam"),
        QStringLiteral("update ExamArrange set 保存码=保存码, 时效=时效"),
        QStringLiteral("insert into ExamProgress (参考ID, 已用秒数) values (1, 0)"),
        QStringLiteral("update ExamProgress set 已用秒数=0"),
        QStringLiteral("insert into kelvo_sheet (参考ID, 编号, 抽题号) values (1, 1, 'x')"),
        QStringLiteral("update LastPass set 系统管理员密码='x'"),
        QStringLiteral("update question set 答案='A'"),
        QStringLiteral("delete from kelvo_picture"),
        QStringLiteral("drop table ExamScore"),
    };
    // Every statement must fail, and the failure text must say the right is missing, not some
    // other error. Otherwise a mistyped statement would pass as refused.
    for (const QString& sql : refused) {
        QVERIFY2(!bySeat.Execute(sql), qPrintable(sql));
        QVERIFY2(bySeat.FailureText().contains(QStringLiteral("没有权限")),
                 qPrintable(bySeat.FailureText()));
    }

    // The server's functions are its only way to write, and they decide: a
    // seat that hands in every answer as "A" gets what the server's own
    // sheet gives for that, sealed, once.
    const CRecordset person = bySeat.Query(QStringLiteral(
        "select ID, 考试号 from JoinExam where 姓名='王芳' and 部门='教务处' and 职务='科员' "
        "order by 考试号 limit 1"));
    QCOMPARE(person.GetRecordCount(), 1);
    const qint64 id = person.GetInt(QStringLiteral("ID"));
    const qint64 examNo = person.GetInt(QStringLiteral("考试号"));
    // The draw is asked for a fixed time under the draw id 'seat-draw'. More than one question
    // must come back, with the status "drawn".
    const CRecordset drawn =
        bySeat.Query(QStringLiteral("select * from kelvo_draw(?, '王芳', '教务处', '科员', ?, "
                                    "'2030/05/01 10:00:00', 'seat-draw')"),
                     {id, examNo});
    QVERIFY(drawn.GetRecordCount() > 1);
    QCOMPARE(drawn.GetString(QStringLiteral("out_status")), QStringLiteral("drawn"));
    // What the admin's PC sees of the sheet the server keeps for him.
    const CRecordset sheet = byAdmin.Query(
        QStringLiteral("select 分值, 答案 from kelvo_sheet where 参考ID=? order by 编号"), {id});
    QCOMPARE(sheet.GetRecordCount(), drawn.GetRecordCount());
    // The expected score adds the 分值 of each sheet question whose answer is exactly "A". Three
    // questions worth 2, 3 and 5 with answers A, B and A give 7.
    double expected = 0;
    QStringList allA;
    for (int r = 0; r < sheet.GetRecordCount(); ++r) {
        expected += sheet.At(r, 1).toString() == QLatin1String("A") ? sheet.At(r, 0).toDouble() : 0;
        allA << QStringLiteral("A");
    }
    const QString handIn = QStringLiteral(
        "select out_status, out_score from kelvo_hand_in(?, '王芳', '教务处', '科员', ?, "
        "'seat-draw', ?, '2030/05/01  10:20:00', '00h20m00s')");
    // The hand-in gives one "A" per drawn question, comma-separated. The server's score must match
    // the sum above within 1e-9.
    const CRecordset graded = bySeat.Query(handIn, {id, examNo, allA.join(QLatin1Char(','))});
    QCOMPARE(graded.GetString(QStringLiteral("out_status")), QStringLiteral("recorded"));
    QVERIFY(qAbs(graded.GetDouble(QStringLiteral("out_score")) - expected) < 1e-9);
    const CRecordset result = byAdmin.Query(QStringLiteral("select * from ExamScore"));
    QCOMPARE(result.GetRecordCount(), 1);
    // The stored score code and the result seal must match what expected:: computes from the row
    // itself.
    QCOMPARE(result.GetString(QStringLiteral("判断码")), expected::CodedScore(expected));
    QCOMPARE(result.GetString(QStringLiteral("32位码")), expected::ResultSeal(result));
    CRecordset kept = byAdmin.Query(QStringLiteral("select * from ExamAnswer order by 题序"));
    QCOMPARE(kept.GetRecordCount(), sheet.GetRecordCount());
    for (; !kept.IsEOF(); kept.MoveNext()) {
        QCOMPARE(kept.GetString(QStringLiteral("备注")), expected::AnswerSeal(kept));
    }
    // A second hand-in with the same answers reports "taken", and no second result row appears.
    QCOMPARE(bySeat.Query(handIn, {id, examNo, allA.join(QLatin1Char(','))})
                 .GetString(QStringLiteral("out_status")),
             QStringLiteral("taken"));
    QCOMPARE(byAdmin.Query(QStringLiteral("select count(*) from ExamScore")).At(0, 0).toInt(), 1);
}

void TestExamRoom::aSeatSitsTheExamAndOffersNothingElse() {
    TempInstallation inst;
    QVERIFY(inst.IsValid());
    QString error;
    const QDateTime now = QDateTime::currentDateTime();
    QVERIFY2(AddDemoContent(inst.Path(), now, nullptr, &error), qPrintable(error));
    const QString server = CurrentDataSource().server;
    const QString seat = LoginIn(QStringLiteral("kelvo_seat"), server);
    QVERIFY(!seat.isEmpty());
    // Configured with a seat's login, the PC is an exam seat even when its
    // setting says nothing of it.
    QVERIFY(WriteServerSetting(inst.Path(), seat, false));
    // OpenData returns an empty text on success.
    QCOMPARE(OpenData(inst.Path()), QString());
    QVERIFY(CurrentDataSource().seat);

    ScopedScriptedSeam seam;
    AdminMessage refusal;
    // The administrator login is refused as an exam seat before any password is looked at, and the
    // refusal has its own text.
    QCOMPARE(CheckAdminLogin(AdminRole::SystemAdmin, QStringLiteral("admin"),
                             QStringLiteral("135790"), &refusal),
             LoginCheck::ExamSeat);
    QCOMPARE(refusal.text, kExamSeatRefusalText);

    // The examinee's whole road with the seat's rights.
    const EntryQueryResult open = QueryOpenExams(QStringLiteral("王芳"), QStringLiteral("教务处"),
                                                 QStringLiteral("科员"), now);
    QVERIFY(!open.failed && !open.stopped);
    QCOMPARE(open.exams.size(), size_t(1));
    ExamTicket ticket;
    QCOMPARE(EnterExam(open.exams[0].examNo, open.exams[0].examName, QStringLiteral("王芳"),
                       QStringLiteral("教务处"), QStringLiteral("科员"), now, &ticket),
             EnterResult::Entered);
    // The answers are graded with 120 seconds used, through the local exam database. No message
    // may be shown along the way; the failure text lists any notices that were.
    const GradeOutcome outcome =
        GradeAndRecord(*fixtures::Open(kExamDb), ticket, 120, now.addSecs(120));
    QVERIFY(!outcome.failed && !outcome.stopped);
    QVERIFY2(seam->shown.empty(), qPrintable(seam->Notices().join(QLatin1Char('\n'))));
    // The result is on the server, sealed, for the administrators' PCs.
    CADOConn admin;
    QVERIFY(admin.ConnectServer(server));
    CRecordset result = admin.Query(QStringLiteral("select * from ExamScore"));
    QCOMPARE(result.GetRecordCount(), 1);
    QCOMPARE(ResultSeal(ResultSealFieldsOf(result)), result.GetString(QStringLiteral("32位码")));
    // With its answers, whole and sealed.
    QCOMPARE(ReadResultAnswers(admin, result.GetInt(QStringLiteral("ID"))).status,
             AnswersStatus::Kept);
    // Once the result is recorded, the examinee has no open exam left.
    QVERIFY(QueryOpenExams(QStringLiteral("王芳"), QStringLiteral("教务处"), QStringLiteral("科员"),
                           now)
                .exams.empty());
}

void TestExamRoom::seatsRecordingAtOnceKeepNumbersAndCount_data() {
    QTest::addColumn<bool>("serverGrades");
    // The same race runs twice: once with results written by the seats, once with hand-ins graded
    // on the server.
    QTest::newRow("results written by the seats") << false;
    QTest::newRow("hand-ins graded by the server") << true;
}

// Seats hand in at the same minute: each result reads the last 编号, the
// participant's taken mark and the exam's count before it writes them.
void TestExamRoom::seatsRecordingAtOnceKeepNumbersAndCount() {
    QFETCH(bool, serverGrades);
    TempInstallation inst;
    QVERIFY(inst.IsValid());
    const QString examName = QStringLiteral("同时交卷");
    const qint64 examNo =
        fixtures::AddExam(examName, QStringLiteral("安全试卷"), fixtures::TimeText(-10),
                          fixtures::TimeText(60), People(QStringLiteral("考生"), 24));
    const CRecordset rows = fixtures::Read(
        kPersonnelDb, QStringLiteral("select ID, 姓名 from JoinExam where 考试号=? order by ID"),
        {examNo});
    QCOMPARE(rows.GetRecordCount(), 24);
    std::vector<ResultRecord> records;
    for (int r = 0; r < rows.GetRecordCount(); ++r) {
        records.push_back(ResultOf(rows, r, examNo, examName));
    }
    const QString drawId = QStringLiteral("同一份考卷");
    // For server grading, one single-choice question with answer "A" worth 2 is added. Every
    // participant gets a sheet kept under the same draw id.
    if (serverGrades) {
        // One question each, kept on the server as its draw keeps it.
        fixtures::AddSheetQuestion(kSingleChoice, QStringLiteral("A"), 2);
        for (const ResultRecord& record : records) {
            fixtures::KeepSheetOnServer(record.participantId, drawId, record.paperName,
                                        record.paperTime);
        }
    }

    // Four seats, each handing in every participant's result in its own
    // order: each participant is recorded once, by whichever comes first.
    constexpr int kSeats = 4;
    std::atomic<int> recorded{0};
    std::atomic<int> refused{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> seats;
    for (int seat = 0; seat < kSeats; ++seat) {
        seats.emplace_back([&, seat] {
            std::vector<ResultRecord> mine = records;
            // Rotating by seat * 6 starts seat 0 at record 0, seat 1 at 6, seat 2 at 12 and seat 3
            // at 18. The seats mostly race on different participants, yet each one covers all 24.
            std::rotate(mine.begin(), mine.begin() + seat * 6, mine.end());
            // Each thread opens its own connection, so the threads write as separate sessions.
            CADOConn personnel;
            if (!personnel.Connect(kPersonnelDb)) {
                ++failed;
                return;
            }
            for (const ResultRecord& record : mine) {
                const RecordOutcome outcome =
                    serverGrades
                        ? HandInOnServer(personnel, record, drawId, {QStringLiteral("A")}).outcome
                        : RecordResult(personnel, record);
                switch (outcome) {
                    case RecordOutcome::Recorded:
                        ++recorded;
                        break;
                    case RecordOutcome::AlreadyTaken:
                        ++refused;
                        break;
                    case RecordOutcome::Failed:
                        ++failed;
                        break;
                }
            }
        });
    }
    for (std::thread& seat : seats) {
        seat.join();
    }
    // Each participant is recorded once: 24 results and 72 refusals, which is 24 for each of the
    // three seats that came later.
    QCOMPARE(failed.load(), 0);
    QCOMPARE(recorded.load(), 24);
    QCOMPARE(refused.load(), 24 * (kSeats - 1));
    QCOMPARE(fixtures::Count(kPersonnelDb, QStringLiteral("select count(*) from ExamScore")), 24);
    // The 24 results hold 24 different 编号 values, all within 1 … 24, with no gaps or repeats.
    QCOMPARE(fixtures::Count(kPersonnelDb,
                             QStringLiteral("select count(distinct 编号) from ExamScore where "
                                            "编号 between 1 and 24")),
             24);
    // The exam's stored count code must be the one for 24 results.
    QCOMPARE(
        fixtures::Read(kPersonnelDb,
                       QStringLiteral("select 保存码 from ExamArrange where 考试号=?"), {examNo})
            .At(0, 0)
            .toString(),
        CountCode(examName, 24));
}

// An administrator deletes and arranges exams (renumbering the participants
// of the exam being sat) while its examinees list their exams and hand in:
// no seat ever sees half of a deletion, which would read as tampering.
void TestExamRoom::administrationDuringAnExamNeverStopsItsSeats() {
    TempInstallation inst;
    QVERIFY(inst.IsValid());
    const std::vector<Participant> sitting = People(QStringLiteral("考生"), 6);
    const std::vector<Participant> others = People(QStringLiteral("旁人"), 4);
    const QString examName = QStringLiteral("正在考");
    const QString otherName = QStringLiteral("另一场");
    // The other exam is arranged first. The admin thread deletes and recreates it, which renumbers
    // the rows around the exam being sat.
    fixtures::AddExam(otherName, QStringLiteral("安全试卷"), fixtures::TimeText(-10),
                      fixtures::TimeText(60), others);
    const qint64 examNo =
        fixtures::AddExam(examName, QStringLiteral("安全试卷"), fixtures::TimeText(-10),
                          fixtures::TimeText(60), sitting);
    const CRecordset rows = fixtures::Read(
        kPersonnelDb, QStringLiteral("select ID, 姓名 from JoinExam where 考试号=? order by ID"),
        {examNo});
    QCOMPARE(rows.GetRecordCount(), 6);

    std::atomic<bool> administering{true};
    std::atomic<int> adminFailures{0};
    std::atomic<int> stops{0};
    std::atomic<int> seatFailures{0};
    std::atomic<int> listings{0};
    std::thread admin([&] {
        CADOConn conn;
        if (!conn.Connect(kPersonnelDb)) {
            ++adminFailures;
            administering = false;
            return;
        }
        // The arrangement that is re-created each round. Its last two fields are passed through as
        // they stand.
        const ExamArrangement other{otherName,
                                    QStringLiteral("安全试卷"),
                                    fixtures::TimeText(-10),
                                    fixtures::TimeText(60),
                                    QStringLiteral("30"),
                                    QStringLiteral("60")};
        for (int round = 0; round < 12; ++round) {
            // The other exam's 考试号 is looked up by name each round, not kept from the first round.
            // Any failure counts as an admin failure.
            const CRecordset exam = conn.Query(
                QStringLiteral("select 考试号 from ExamArrange where 考试名称=?"), {otherName});
            if (exam.GetRecordCount() != 1 || !DeleteExamRows(conn, exam.At(0, 0).toLongLong()) ||
                CreateExamRows(conn, other, others) < 0) {
                ++adminFailures;
            }
        }
        // The flag is cleared on both of the thread's exit paths, so the seats' loops always end.
        administering = false;
    });
    // Seats of both exams list theirs over and over; one of them hands in
    // the results of the exam being sat meanwhile.
    std::vector<std::thread> seats;
    for (int seat = 0; seat < 3; ++seat) {
        seats.emplace_back([&, seat] {
            CADOConn personnel;
            if (!personnel.Connect(kPersonnelDb)) {
                ++seatFailures;
                return;
            }
            int handedIn = 0;
            // A seat keeps going while the admin works, and always for at least three turns. Odd
            // turns list as one of the others and even turns as a sitting examinee offset by seat:
            // seat 1, turn 2 uses sitting[3], and turn 3 uses others[3].
            for (int turn = 0; administering || turn < 3; ++turn) {
                const Participant& who = turn % 2 ? others[turn % others.size()]
                                                  : sitting[(turn + seat) % sitting.size()];
                const EntryQueryResult listed = QueryOpenExams(personnel, who.name, who.department,
                                                               who.job, fixtures::TestNow());
                stops += listed.tampered ? 1 : 0;
                seatFailures += listed.failed ? 1 : 0;
                ++listings;
                // Only seat 0 hands in, on every third turn, while administration goes on.
                if (seat == 0 && handedIn < rows.GetRecordCount() && turn % 3 == 0) {
                    if (RecordResult(personnel, ResultOf(rows, handedIn, examNo, examName)) !=
                        RecordOutcome::Recorded) {
                        ++seatFailures;
                    }
                    ++handedIn;
                }
            }
            // Whatever was not handed in during the loop is recorded now, so all six results are
            // always written.
            while (seat == 0 && handedIn < rows.GetRecordCount()) {
                if (RecordResult(personnel, ResultOf(rows, handedIn++, examNo, examName)) !=
                    RecordOutcome::Recorded) {
                    ++seatFailures;
                }
            }
        });
    }
    admin.join();
    for (std::thread& seat : seats) {
        seat.join();
    }
    QCOMPARE(adminFailures.load(), 0);
    QCOMPARE(stops.load(), 0);
    QCOMPARE(seatFailures.load(), 0);
    // At least nine listings means each of the three seats reached its minimum of three turns.
    QVERIFY(listings.load() >= 9);
    // After all the deleting and recreating, the three tables are still numbered 1 … count with no
    // gaps.
    QVERIFY(NumberedInOrder(QStringLiteral("JoinExam")));
    QVERIFY(NumberedInOrder(QStringLiteral("ExamArrange")));
    QVERIFY(NumberedInOrder(QStringLiteral("ExamScore")));
    QCOMPARE(fixtures::Count(kPersonnelDb, QStringLiteral("select count(*) from ExamScore")),
             qint64(6));
    QCOMPARE(
        fixtures::Read(kPersonnelDb,
                       QStringLiteral("select 保存码 from ExamArrange where 考试号=?"), {examNo})
            .At(0, 0)
            .toString(),
        expected::CountCode(examName, 6));
}

// Every seat that lists its exams after the end ends the exam: the same
// write, whoever is first, and never over a seal that is already broken.
void TestExamRoom::endingFromManySeatsIsOneWrite() {
    TempInstallation inst;
    QVERIFY(inst.IsValid());
    const QString start = fixtures::TimeText(-60);
    const QString end = fixtures::TimeText(-1);
    // Both exams ended before now, and neither has participants.
    const qint64 ended =
        fixtures::AddExam(QStringLiteral("已到时"), QStringLiteral("安全试卷"), start, end, {});
    const qint64 forged =
        fixtures::AddExam(QStringLiteral("被改过"), QStringLiteral("安全试卷"), start, end, {});
    // Its start moved behind the program's back: the seal no longer fits.
    QVERIFY(fixtures::Exec(kPersonnelDb,
                           QStringLiteral("update ExamArrange set 开始时间=? where 考试号=?"),
                           {fixtures::TimeText(-50), forged}));

    std::atomic<int> failed{0};
    std::vector<std::thread> seats;
    // Six seats end expired exams at the same moment. None of them may fail, even though each one
    // sees the forged exam.
    for (int seat = 0; seat < 6; ++seat) {
        seats.emplace_back([&] {
            CADOConn personnel;
            if (!personnel.Connect(kPersonnelDb) ||
                !EndExpiredExams(personnel, fixtures::TestNow())) {
                ++failed;
            }
        });
    }
    for (std::thread& seat : seats) {
        seat.join();
    }
    QCOMPARE(failed.load(), 0);
    const CRecordset row = fixtures::Read(
        kPersonnelDb, QStringLiteral("select 时效, 备注 from ExamArrange where 考试号=?"), {ended});
    // The honest exam is marked 结束, and its seal is made over that state.
    QCOMPARE(row.GetString(QStringLiteral("时效")), QStringLiteral("结束"));
    QCOMPARE(
        row.GetString(QStringLiteral("备注")),
        expected::ArrangementSeal(QStringLiteral("已到时"), start, end, QStringLiteral("结束")));
    // The forged exam's 时效 stays empty. A seal that does not fit is never written over, and the
    // check afterwards still reports the tampering.
    QVERIFY(fixtures::Read(kPersonnelDb,
                           QStringLiteral("select 时效 from ExamArrange where 考试号=?"), {forged})
                .IsNull(QStringLiteral("时效")));
    CADOConn personnel;
    QVERIFY(personnel.Connect(kPersonnelDb));
    QCOMPARE(VerifyArrangementSeals(personnel), RowCheck::Tampered);
}

// While an administrator's transaction holds the database's writers' lock
// (a long import, say), seats still list their exams and save progress:
// those wait for nobody but the writers of their own rows.
void TestExamRoom::seatsWorkOnWhileAnAdministratorWrites() {
    TempInstallation inst;
    QVERIFY(inst.IsValid());
    const std::vector<Participant> sitting = People(QStringLiteral("考生"), 2);
    const qint64 examNo =
        fixtures::AddExam(QStringLiteral("进行中"), QStringLiteral("安全试卷"),
                          fixtures::TimeText(-10), fixtures::TimeText(60), sitting);
    const CRecordset rows = fixtures::Read(
        kPersonnelDb, QStringLiteral("select ID from JoinExam where 考试号=? order by ID"),
        {examNo});
    CADOConn seat;
    QVERIFY(seat.Connect(kPersonnelDb));
    ProgressMark mark;
    mark.participantId = rows.At(0, 0).toLongLong();
    mark.examNo = examNo;
    mark.drawnAt = fixtures::TimeText(-1);
    mark.drawId = NewDrawId();
    // The first participant's drawn mark is written before the administrator takes the lock, so
    // the seat later saves progress on a mark that already exists.
    QCOMPARE(WriteDrawnMark(seat, mark), MarkWrite::Written);

    CADOConn admin;
    QVERIFY(admin.Connect(kPersonnelDb));
    // The open transaction, together with its write, holds the writers' lock until Commit below.
    CTransaction holding(admin);
    QVERIFY(holding.IsActive());
    QVERIFY(admin.Execute(QStringLiteral("update examinee set 职务=职务")));

    std::atomic<bool> finished{false};
    std::atomic<bool> ok{false};
    std::thread work([&] {
        const QDateTime now = fixtures::TestNow();
        const EntryQueryResult listed =
            QueryOpenExams(seat, sitting[0].name, sitting[0].department, sitting[0].job, now);
        ProgressMark second = mark;
        second.participantId = rows.At(1, 0).toLongLong();
        second.drawId = NewDrawId();
        // The seat lists one open exam, saves 90 seconds on the first mark, and writes a drawn
        // mark for the second participant, all while the lock is held.
        ok = !listed.failed && !listed.tampered && listed.exams.size() == 1 &&
             SaveProgressMark(seat, mark.participantId, mark.drawId, 90, now) ==
                 MarkWrite::Written &&
             WriteDrawnMark(seat, second) == MarkWrite::Written;
        finished = true;
    });
    // Bounded well below the lock's wait: what is checked is that the seat
    // does not wait for the administrator at all.
    QElapsedTimer waited;
    waited.start();
    // The loop polls every 20 ms, for at most 20 seconds.
    while (!finished.load() && waited.elapsed() < 20000) {
        QThread::msleep(20);
    }
    // Whether the seat finished is taken before the commit. The commit comes before join, so a
    // seat that was waiting for the lock can still finish and be joined.
    const bool withoutWaiting = finished.load();
    QVERIFY(holding.Commit());
    work.join();
    QVERIFY(withoutWaiting);
    QVERIFY(ok.load());
    ProgressMark saved;
    QCOMPARE(ReadProgressMark(seat, mark.participantId, &saved), MarkStatus::Found);
    QCOMPARE(saved.secondsUsed, 90);
}

void TestExamRoom::setupUpgradesAnOlderServerAndRefusesANewer() {
    TestServerDatabase database;
    QVERIFY(database.IsValid());
    {
        CADOConn conn;
        QVERIFY(conn.ConnectServer(database.Connection()));
        QString error;
        // Creating the schema at version 1 directly stands in for an older installation on the
        // server.
        QVERIFY2(CreateSchema(conn, DatabaseFile::Personnel, 1, &error), qPrintable(error));
    }
    const QString version = QStringLiteral("select max(版本) from kelvo_version");
    QCOMPARE(CountOn(database.Connection(), version), 1);
    const Run upgraded =
        Setup({QStringLiteral("--server"), database.Connection(), QStringLiteral("--upgrade")});
    QVERIFY2(upgraded.exitCode == 0, qPrintable(upgraded.err));
    QCOMPARE(CountOn(database.Connection(), version), kSchemaVersion);
    // Once more changes nothing.
    QCOMPARE(Setup({QStringLiteral("--server"), database.Connection(), QStringLiteral("--upgrade")})
                 .exitCode,
             0);

    // A database of a newer Kelvo is named and left as it is.
    {
        CADOConn conn;
        QVERIFY(conn.ConnectServer(database.Connection()));
        // The stored version is raised one above what this program knows.
        QVERIFY(
            conn.Execute(QStringLiteral("update kelvo_version set 版本=?"), {kSchemaVersion + 1}));
    }
    const Run newer =
        Setup({QStringLiteral("--server"), database.Connection(), QStringLiteral("--upgrade")});
    // The refusal names the newer version and the server. The stored version stays as it was.
    QCOMPARE(newer.exitCode, 1);
    QVERIFY2(newer.err.contains(QStringLiteral("更新版本")) &&
                 newer.err.contains(ServerName(database.Connection())),
             qPrintable(newer.err));
    QCOMPARE(CountOn(database.Connection(), version), kSchemaVersion + 1);
    // An upgrade belongs to a server.
    QCOMPARE(Setup({QStringLiteral("--upgrade")}).exitCode, 2);
}

// Kelvo started by the tables' owner upgrades the server itself: the seats
// then call the server's functions, and what older versions let them do
// directly is taken back.
void TestExamRoom::anOwnersUpgradeLeavesTheSeatsOnlyTheFunctions() {
    TestServerDatabase database;
    QVERIFY(database.IsValid());
    CADOConn conn;
    QVERIFY(conn.ConnectServer(database.Connection()));
    // The roles first (on a database without tables they are only made).
    QVERIFY(conn.Execute(ServerRolesStatement()));
    QString error;
    QVERIFY2(CreateSchema(conn, DatabaseFile::Personnel, 5, &error), qPrintable(error));
    // These grants give the seat role the direct rights that the upgrade must take back.
    for (const char* grant :
         {"grant select on question to kelvo_seat",
          "grant select (id, 编号) on examscore to kelvo_seat",
          "grant insert on examscore to kelvo_seat", "grant insert on examanswer to kelvo_seat",
          "grant update (辅助码, 备注) on joinexam to kelvo_seat",
          "grant update (保存码, 时效, 备注) on examarrange to kelvo_seat"}) {
        QVERIFY2(conn.Execute(QString::fromUtf8(grant)), grant);
    }
    // UpgradeDatabase returns an empty text on success.
    QCOMPARE(UpgradeDatabase(conn), QString());
    const CRecordset rights = conn.Query(QStringLiteral(
        "select has_function_privilege('kelvo_seat', 'kelvo_hand_in(bigint, text, text, text, "
        "bigint, text, text, text, text)', 'execute'), "
        "has_function_privilege('kelvo_seat', 'kelvo_draw(bigint, text, text, text, bigint, "
        "text, text)', 'execute'), "
        "has_table_privilege('kelvo_seat', 'examscore', 'insert'), "
        "has_table_privilege('kelvo_seat', 'examanswer', 'insert'), "
        "has_table_privilege('kelvo_seat', 'question', 'select'), "
        "has_column_privilege('kelvo_seat', 'examscore', '编号', 'select'), "
        "has_column_privilege('kelvo_seat', 'joinexam', '辅助码', 'update'), "
        "has_column_privilege('kelvo_seat', 'examarrange', '保存码', 'update'), "
        "has_table_privilege('kelvo_seat', 'kelvo_sheet', 'select')"));
    QCOMPARE(rights.GetRecordCount(), 1);
    // Nine privilege checks come back in one row. Execute on the two functions is granted (1), and
    // every direct table and column right from the grants above is revoked (0). A failing check's
    // message is its column index.
    const QList<qlonglong> expected{1, 1, 0, 0, 0, 0, 0, 0, 0};
    for (int c = 0; c < expected.size(); ++c) {
        QVERIFY2(rights.At(0, c).toLongLong() == expected[c], qPrintable(QString::number(c)));
    }
}

QTEST_MAIN(TestExamRoom)
#include "test_exam_room.moc"
