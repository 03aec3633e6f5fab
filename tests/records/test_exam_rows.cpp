// The exam rows of exam creation: the sealed arrangement and participants.

#include <QtTest>

#include "data/adoconn.h"
#include "data/schema.h"
#include "expected_seals.h"
#include "records/exam_rows.h"
#include "records/vocabulary.h"
#include "temp_installation.h"
#include "test_server.h"

namespace {

// Both times are sealed into the arrangement row, so the expected seal is computed from these same
// strings.
const QString kStart = QStringLiteral("2030/05/01 09:00");
const QString kEnd = QStringLiteral("2030/05/31 18:00");

// The paper name is fixed, and the last two texts are read back as 考试时限 and 合格分数.
ExamArrangement Exam(const QString& name) {
    return {name, QStringLiteral("安全试卷"), kStart,
            kEnd, QStringLiteral("30"),       QStringLiteral("60")};
}

// Department and job are fixed, so two calls with the same name and eid give the same participant.
Participant Person(const QString& name, qint64 eid) {
    return {name, QStringLiteral("教务处"), QStringLiteral("科员"), eid};
}

}  // namespace

class TestExamRows : public QObject {
    Q_OBJECT

private slots:
    void examTimeText();
    void examTimesRead_data();
    void examTimesRead();
    void createExam();
    void duplicateParticipantsRemoved();
    void failureWritesNothing();
};

void TestExamRows::examTimeText() {
    // Month, day, hour and minute are zero-padded: 5 becomes 05.
    QCOMPARE(ExamTimeText(QDate(2030, 5, 1), QTime(9, 5)), QStringLiteral("2030/05/01 09:05"));
}

void TestExamRows::examTimesRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("when");  // invalid: not an exam time
    const QDateTime nine(QDate(2030, 5, 1), QTime(9, 5));
    QTest::newRow("slashes") << "2030/05/01 09:05" << nine;
    QTest::newRow("dashes") << "2030-05-01 09:05" << nine;
    QTest::newRow("seconds") << "2030-05-01 09:05:00" << nine;
    QTest::newRow("unpadded") << "2030/5/1 9:05" << nine;
    QTest::newRow("blanks around") << " 2030/05/01 09:05 " << nine;
    // Slash and dash are each accepted alone but not mixed within one date.
    QTest::newRow("mixed separators") << "2030/05-01 09:05" << QDateTime();
    QTest::newRow("no time") << "2030/05/01" << QDateTime();
    QTest::newRow("no such day") << "2030/02/30 09:05" << QDateTime();
    // Hour 24 is refused rather than rolled over to the next day.
    QTest::newRow("no such hour") << "2030/05/01 24:05" << QDateTime();
    QTest::newRow("trailing text") << "2030/05/01 09:05x" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TestExamRows::examTimesRead() {
    QFETCH(QString, text);
    QFETCH(QDateTime, when);
    QCOMPARE(ParseExamTime(text), when);
    // ExamTimeSeconds must succeed exactly when ParseExamTime gives a valid time.
    const std::optional<qint64> seconds = ExamTimeSeconds(text);
    QCOMPARE(seconds.has_value(), when.isValid());
    if (when.isValid()) {
        // Wall-clock seconds order exam times as the times themselves do.
        QCOMPARE(*seconds, WallClockSeconds(when));
        QCOMPARE(*seconds + 60, WallClockSeconds(when.addSecs(60)));
    }
}

// The first exam gets arrangement 编号 1, a save code and a seal. The second exam gets a larger 考试号
// and 编号 2, and its participant continues the JoinExam numbering to 3.
void TestExamRows::createExam() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    const QString name = QStringLiteral("期中考试");
    const qint64 examNo = CreateExamRows(
        conn, Exam(name), {Person(QStringLiteral("甲"), 7), Person(QStringLiteral("乙"), 8)});
    QVERIFY(examNo > 0);
    QVERIFY(ExamNameExists(conn, name));
    // The name lookup is exact, so a trailing blank makes a different name.
    QVERIFY(!ExamNameExists(conn, name + QLatin1Char(' ')));

    const CRecordset exam = conn.Query(QStringLiteral("select * from ExamArrange"));
    QCOMPARE(exam.GetRecordCount(), 1);
    QCOMPARE(exam.GetInt(QStringLiteral("考试号")), examNo);
    QCOMPARE(exam.GetInt(QStringLiteral("编号")), qint64(1));
    QCOMPARE(exam.GetString(QStringLiteral("试卷名称")), QStringLiteral("安全试卷"));
    QCOMPARE(exam.GetString(QStringLiteral("考试时限")), QStringLiteral("30"));
    QCOMPARE(exam.GetString(QStringLiteral("合格分数")), QStringLiteral("60"));
    QVERIFY(exam.IsNull(QStringLiteral("时效")));
    // The first arrangement's 保存码 is checked against the count code of its name with 0.
    QCOMPARE(exam.GetString(QStringLiteral("保存码")), expected::CountCode(name, 0));
    QCOMPARE(exam.GetString(QStringLiteral("备注")), expected::ArrangementSeal(name, kStart, kEnd));

    // A second exam continues both numberings.
    const qint64 second =
        CreateExamRows(conn, Exam(QStringLiteral("期末考试")), {Person(QStringLiteral("丙"), 9)});
    QVERIFY(second > examNo);
    CRecordset rows = conn.Query(QStringLiteral("select * from JoinExam order by ID"));
    QCOMPARE(rows.GetRecordCount(), 3);
    int number = 1;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext(), ++number) {
        const qint64 id = rows.GetInt(QStringLiteral("ID"));
        const qint64 code = rows.GetInt(QStringLiteral("数字码"));
        QCOMPARE(rows.GetInt(QStringLiteral("编号")), qint64(number));
        // 数字码 is derived from the person's eid and the row's ID, and the seal from name, exam
        // number and that code.
        QCOMPARE(code, expected::ParticipantNumber(rows.GetInt(QStringLiteral("eid")), id));
        QVERIFY(rows.IsNull(QStringLiteral("辅助码")));
        QCOMPARE(rows.GetString(QStringLiteral("备注")),
                 expected::ParticipantSeal(rows.GetString(QStringLiteral("姓名")),
                                           rows.GetInt(QStringLiteral("考试号")), code));
    }
    QCOMPARE(conn.Query(QStringLiteral("select 编号 from ExamArrange where 考试号=%1").arg(second))
                 .GetInt(QStringLiteral("编号")),
             qint64(2));
}

// The repeated participant in the list is kept once: 甲 keeps ID 1 and 乙 takes 编号 2.
void TestExamRows::duplicateParticipantsRemoved() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    const Participant twice = Person(QStringLiteral("甲"), 7);
    QVERIFY(CreateExamRows(conn, Exam(QStringLiteral("期中考试")),
                           {twice, Person(QStringLiteral("乙"), 8), twice}) > 0);
    const CRecordset rows =
        conn.Query(QStringLiteral("select ID, 姓名, 编号 from JoinExam order by ID"));
    QCOMPARE(rows.GetRecordCount(), 2);
    QCOMPARE(rows.At(0, 1).toString(), QStringLiteral("甲"));
    QCOMPARE(rows.At(0, 0).toLongLong(), qint64(1));
    QCOMPARE(rows.At(1, 2).toLongLong(), qint64(2));
    const qint64 examNo =
        conn.Query(QStringLiteral("select 考试号 from ExamArrange")).At(0, 0).toLongLong();

    // Added again, he is there once; a second row of him is refused by the
    // table itself, whoever writes it.
    QCOMPARE(AddParticipantToExam(conn, examNo, twice), qint64(1));
    const Participant third = Person(QStringLiteral("丙"), 9);
    const qint64 added = AddParticipantToExam(conn, examNo, third);
    QVERIFY(added > 2);
    // Adding 丙 a second time returns the same ID instead of adding a row.
    QCOMPARE(AddParticipantToExam(conn, examNo, third), added);
    {
        CTransaction transaction(conn);
        // Even written directly inside a transaction, a second row of the same person is refused
        // with -1.
        QCOMPARE(AddParticipantRow(conn, examNo, twice, 9), qint64(-1));
    }
    // Another department is another person.
    QVERIFY(AddParticipantToExam(conn, examNo,
                                 {twice.name, QStringLiteral("后勤部"), twice.job, twice.eid}) >
            added);
    // Only the count is compared: four rows in all.
    QCOMPARE(conn.Query(QStringLiteral("select count(*), max(编号) from JoinExam")).At(0, 0),
             QVariant(qlonglong(4)));
}

// The trigger aborts only 乙's insert. CreateExamRows must return -1 and leave both tables empty,
// including the arrangement and 甲 written before the failure.
void TestExamRows::failureWritesNothing() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    QVERIFY(ExecuteInEngine(
        conn, QStringLiteral("create trigger refuse before insert on JoinExam when new.姓名='乙' "
                             "begin select raise(abort, 'refused'); end")));
    QCOMPARE(CreateExamRows(conn, Exam(QStringLiteral("期中考试")),
                            {Person(QStringLiteral("甲"), 7), Person(QStringLiteral("乙"), 8)}),
             qint64(-1));
    QCOMPARE(conn.Query(QStringLiteral("select count(*) as n from ExamArrange"))
                 .GetInt(QStringLiteral("n")),
             qint64(0));
    QCOMPARE(conn.Query(QStringLiteral("select count(*) as n from JoinExam"))
                 .GetInt(QStringLiteral("n")),
             qint64(0));
}

QTEST_GUILESS_MAIN(TestExamRows)
#include "test_exam_rows.moc"
