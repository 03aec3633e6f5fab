// Managing exams without the screen: ending, deleting an exam whose rows
// interleave with others', removing and adding participants, and writes that
// fail half-way.

#include <QtTest>

#include "data/adoconn.h"
#include "data/schema.h"
#include "exam_scene.h"
#include "exams/exam_management.h"
#include "fixtures.h"
#include "kelvo_build_settings.h"
#include "md5_of_gbk.h"
#include "screen_fixture.h"
#include "taking/entry.h"
#include "temp_installation.h"

using namespace fixtures;

// Declared so that AddParticipantResult can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(AddParticipantResult)

namespace {

const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");

// Adds an examinee of 教务处/科员 and returns them as a participant with the eid that came back.
Participant Person(const QString& name) {
    return {name, kDepartment, kJob, AddExaminee(name, kDepartment, kJob)};
}

// "owner:number" of every row of a numbered table, in table order.
QStringList Numbers(const QString& sql) {
    QStringList rows;
    const CRecordset rs = Read(kPersonnelDb, sql);
    // Column 0 gives the owner and column 1 the number, joined by a colon, for example "甲1@1:1".
    for (int r = 0; r < rs.GetRecordCount(); ++r) {
        rows << rs.At(r, 0).toString() + QLatin1Char(':') + rs.At(r, 1).toString();
    }
    return rows;
}

// The owner here is the name and exam number joined by '@', so "乙4@2:7" means 乙4 in exam 2 holding
// number 7.
QStringList ParticipantNumbers() {
    return Numbers(QStringLiteral("select 姓名 || '@' || 考试号, 编号 from JoinExam order by ID"));
}

// Results are keyed by exam name, since ExamScore is queried by 考试名称 rather than by exam number.
QStringList ResultNumbers() {
    return Numbers(
        QStringLiteral("select 姓名 || '@' || 考试名称, 编号 from ExamScore order by ID"));
}

}  // namespace

// The fixture is prepared once in initTestCase. init calls Fresh before each test and cleanup
// calls Leave after it. Every test then expects the three exams exactly as MakeInterleavedExams
// built them.
class TestExamManagement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QVERIFY(m_fixture.Fresh()); }
    void cleanup() { m_fixture.Leave(); }

    void expiredExamsEndWithTheirSeal();
    void deletingTheMiddleExamKeepsNumbersUniqueAndInOrder();
    void deletingAnExamWithoutParticipants();
    void removingParticipants();
    void addingAParticipant_data();
    void addingAParticipant();
    void candidatesAreTheNonParticipants();
    void brokenSealsAndMarksAreFound();
    void failedWritesLeaveEverything_data();
    void failedWritesLeaveEverything();

private:
    ScreenFixture m_fixture;  // the three interleaved exams
    // Set once, during initTestCase, by the scene's more callback; each test only reads it.
    InterleavedExams m_exams;
};

// The callback runs inside Prepare, so the exam numbers are captured while the fixture is built.
void TestExamManagement::initTestCase() {
    Scene scene;
    scene.more = [this] { m_exams = MakeInterleavedExams(); };
    QVERIFY(m_fixture.Prepare(scene));
}

// Uses an installation of its own, so the shared fixture is not involved. One exam ended at offset
// -1, one ends exactly at 0 and one at +1. The third exam's end is then replaced by text that is
// no time at all.
void TestExamManagement::expiredExamsEndWithTheirSeal() {
    const TempInstallation own;  // exams of its own, expired and not
    QVERIFY(own.IsValid());
    AddStandardBankAndPapers();
    const Participant me = Person(QStringLiteral("李明"));
    const Participant other = Person(QStringLiteral("王芳"));
    AddExam(QStringLiteral("到期考试"), QStringLiteral("安全试卷"), TimeText(-120), TimeText(-1),
            {other});
    AddExam(QStringLiteral("正好到期"), QStringLiteral("安全试卷"), TimeText(-120), TimeText(0),
            {other});
    AddExam(QStringLiteral("进行考试"), QStringLiteral("安全试卷"), TimeText(-120), TimeText(1),
            {me});
    // The seal is recomputed over the new end text, so that row still verifies and only the
    // unreadable time is under test.
    QVERIFY(
        Exec(kPersonnelDb,
             QStringLiteral("update ExamArrange set 结束时间='不是时间', "
                            "备注=? where 考试名称='进行考试'"),
             {Md5OfGbk(QStringLiteral("进行考试") + TimeText(-120) + QStringLiteral("不是时间"))}));

    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    // All three exams count as open before the call. Afterwards only one does, so an exam ending
    // exactly now is ended too.
    QCOMPARE(CountExams(conn, true), 3);
    QVERIFY(EndExpiredExams(conn, TestNow()));
    QCOMPARE(CountExams(conn, true), 1);
    const auto exams = ReadExamList(conn);
    QVERIFY(exams);
    QCOMPARE(exams->size(), size_t(3));
    for (const ExamListRow& exam : *exams) {
        const bool ended = exam.name != QStringLiteral("进行考试");
        QCOMPARE(exam.status, ended ? QStringLiteral("结束") : QString());
        if (ended) {
            // An ended exam's seal adds 结束 after name, start and end.
            QCOMPARE(conn.Query(QStringLiteral("select 备注 from ExamArrange where 考试号=?"),
                                {exam.examNo})
                         .GetString(QStringLiteral("备注")),
                     Md5OfGbk(exam.name + exam.start + exam.end + QStringLiteral("结束")));
        }
    }
    // Every arrangement seal still verifies after the ending.
    QCOMPARE(VerifyArrangementSeals(conn), RowCheck::Intact);
    conn.Disconnect();
    // Exam entry accepts what was ended here.
    const EntryQueryResult entry =
        QueryOpenExams(me.name, me.department, me.job, TestNow().addSecs(30));
    // Entry must neither stop nor fail on these rows, and it lists 李明's one exam.
    QVERIFY(!entry.stopped);
    QVERIFY(!entry.failed);
    QCOMPARE(entry.exams.size(), size_t(1));
}

// Deletes exam 2, 乙考试, from the middle of the interleaved rows. Exam numbers stay as they were,
// while the arrangement, participant and result numbers close up in table order.
void TestExamManagement::deletingTheMiddleExamKeepsNumbersUniqueAndInOrder() {
    const InterleavedExams& exams = m_exams;
    // Participant numbers 1 to 8 follow ID order across the three exams, as the scene created
    // them.
    QCOMPARE(ParticipantNumbers(), (QStringList{"甲1@1:1", "甲2@1:2", "乙1@2:3", "乙2@2:4",
                                                "乙3@2:5", "丙1@3:6", "乙4@2:7", "甲3@1:8"}));
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    QVERIFY(DeleteExamRows(conn, exams.b));
    conn.Disconnect();
    // 丙考试 keeps exam number 3 but its arrangement number drops from 3 to 2.
    QCOMPARE(Numbers(QStringLiteral("select 考试名称, 编号 from ExamArrange order by 考试号")),
             (QStringList{"甲考试:1", "丙考试:2"}));
    // 丙1 moves from 6 to 3 and 甲3 from 8 to 4; the relative order is kept.
    QCOMPARE(ParticipantNumbers(), (QStringList{"甲1@1:1", "甲2@1:2", "丙1@3:3", "甲3@1:4"}));
    // The results of 乙1 and 乙4 are gone, and the remaining three are renumbered 1 to 3.
    QCOMPARE(ResultNumbers(), (QStringList{"甲1@甲考试:1", "丙1@丙考试:2", "甲3@甲考试:3"}));
    // The kept answers went with their results, and only those.
    QCOMPARE(Numbers(QStringLiteral("select s.姓名, a.题序 from ExamAnswer a left join ExamScore s "
                                    "on s.ID=a.成绩ID order by a.ID")),
             (QStringList{"甲1:1", "丙1:1", "甲3:1"}));
}

// Empties 丙考试 of participants and results by hand first, so the delete has only its arrangement
// row left to remove. The gaps those manual deletes left must stay as they are.
void TestExamManagement::deletingAnExamWithoutParticipants() {
    const InterleavedExams& exams = m_exams;
    QVERIFY(Exec(kPersonnelDb, QStringLiteral("delete from JoinExam where 考试号=?"), {exams.c}));
    const QStringList participants = ParticipantNumbers();
    QVERIFY(Exec(kPersonnelDb, QStringLiteral("delete from ExamScore where 考试名称='丙考试'")));
    const QStringList results = ResultNumbers();
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    QVERIFY(DeleteExamRows(conn, exams.c));
    QVERIFY(!DeleteExamRows(conn, exams.c));  // no such exam any more
    conn.Disconnect();
    QCOMPARE(Numbers(QStringLiteral("select 考试名称, 编号 from ExamArrange order by 考试号")),
             (QStringList{"甲考试:1", "乙考试:2"}));
    QCOMPARE(ParticipantNumbers(), participants);
    QCOMPARE(ResultNumbers(), results);
}

// Five IDs are asked for. Only 乙3 and 乙2 are removed, giving a count of 2. 乙4 and 乙1 come back in
// kept in the order asked, because they have sat the exam. 丙1 belongs to another exam and shows up
// in neither.
void TestExamManagement::removingParticipants() {
    const InterleavedExams& exams = m_exams;
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    // 乙4 has sat the exam; 乙2 and 乙3 have not; 丙1 is of another exam.
    QStringList kept;
    QCOMPARE(RemoveUntakenParticipants(conn, exams.b,
                                       {ParticipantId(QStringLiteral("乙4"), exams.b),
                                        ParticipantId(QStringLiteral("乙3"), exams.b),
                                        ParticipantId(QStringLiteral("乙2"), exams.b),
                                        ParticipantId(QStringLiteral("丙1"), exams.c),
                                        ParticipantId(QStringLiteral("乙1"), exams.b)},
                                       &kept),
             2);
    QCOMPARE(kept, (QStringList{"乙4", "乙1"}));
    conn.Disconnect();
    // The numbers close up: 丙1 goes from 6 to 4, 乙4 from 7 to 5 and 甲3 from 8 to 6.
    QCOMPARE(ParticipantNumbers(),
             (QStringList{"甲1@1:1", "甲2@1:2", "乙1@2:3", "丙1@3:4", "乙4@2:5", "甲3@1:6"}));
    // The seals still verify after renumbering, since the seal covers name, exam number and code
    // but not the number.
    const ParticipantList listed =
        ReadParticipants(*Open(kPersonnelDb), exams.b, ParticipantCheck::Seal);
    QCOMPARE(listed.status, RowCheck::Intact);
    QCOMPARE(listed.rows.size(), size_t(2));
    QVERIFY(listed.rows[0].taken);
    QCOMPARE(listed.rows[1].number, QStringLiteral("5"));
    QCOMPARE(TakenParticipantMessage(QStringLiteral("乙4")),
             QStringLiteral("'乙4'已完成考试，不能删除！"));
}

// The rows show the order of the checks: a missing exam comes first, then an ended exam, then a
// missing examinee. A zero for exam or examinee means nothing was chosen.
void TestExamManagement::addingAParticipant_data() {
    QTest::addColumn<bool>("chooseExam");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<bool>("chooseExaminee");
    QTest::addColumn<AddParticipantResult>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("added") << true << false << true << AddParticipantResult::Added << "添加成功!";
    QTest::newRow("no exam, no examinee")
        << false << false << false << AddParticipantResult::NoExam << "请选择考试";
    QTest::newRow("ended exam, no examinee")
        << true << true << false << AddParticipantResult::ExamEnded << "考试已结束！";
    QTest::newRow("ended exam") << true << true << true << AddParticipantResult::ExamEnded
                                << "考试已结束！";
    QTest::newRow("no examinee") << true << false << false << AddParticipantResult::NoExaminee
                                 << "考生信息不能为空！";
}

void TestExamManagement::addingAParticipant() {
    QFETCH(bool, chooseExam);
    QFETCH(bool, ended);
    QFETCH(bool, chooseExaminee);
    QFETCH(AddParticipantResult, result);
    QFETCH(QString, message);
    const InterleavedExams& exams = m_exams;
    // Ends what has expired a day after TestNow. The expected ExamEnded shows that 丙考试 is among
    // those exams.
    if (ended) {
        CADOConn conn;
        QVERIFY(conn.Connect(kPersonnelDb));
        QVERIFY(EndExpiredExams(conn, TestNow().addDays(1)));
    }
    const qint64 eid =
        AddExaminee(QStringLiteral("新人"), QStringLiteral("后勤部"), QStringLiteral("职员"));
    // The snapshot is taken after the new examinee is added, so any difference would come from
    // AddExamineeToExam alone.
    const QStringList before = DumpAll();
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    QCOMPARE(AddExamineeToExam(conn, chooseExam ? exams.c : 0, chooseExaminee ? eid : 0), result);
    QCOMPARE(AddParticipantMessage(result), message);
    conn.Disconnect();
    // Every refusal must leave the database as it was.
    if (result != AddParticipantResult::Added) {
        QCOMPARE(DumpAll(), before);
        return;
    }
    const CRecordset row =
        Read(kPersonnelDb, QStringLiteral("select * from JoinExam where eid=?"), {eid});
    QCOMPARE(row.GetRecordCount(), 1);
    const qint64 id = row.GetInt(QStringLiteral("ID"));
    const qint64 code = kelvo_build::kParticipantAddend + eid * id;
    // The new participant gets number 9, after the eight existing rows, even though it joins exam
    // 3.
    QCOMPARE(row.GetInt(QStringLiteral("编号")), qint64(9));
    QCOMPARE(row.GetString(QStringLiteral("部门")), QStringLiteral("后勤部"));
    QCOMPARE(row.GetInt(QStringLiteral("考试号")), exams.c);
    QCOMPARE(row.GetInt(QStringLiteral("数字码")), code);
    QCOMPARE(row.GetString(QStringLiteral("备注")),
             Md5OfGbk(QStringLiteral("新人") + QString::number(exams.c) + QString::number(code)));
}

// Lists every examinee not in 丙考试. A second 丙1 in 后勤部 is listed, so membership is not decided by
// name alone.
void TestExamManagement::candidatesAreTheNonParticipants() {
    const InterleavedExams& exams = m_exams;
    // A namesake of 丙1 elsewhere in the organisation is no participant.
    AddExaminee(QStringLiteral("丙1"), QStringLiteral("后勤部"), kJob);
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    const auto candidates = NonParticipants(conn, exams.c);
    QVERIFY(candidates);
    QStringList names;
    for (const Candidate& candidate : *candidates) {
        names << candidate.name + QLatin1Char('/') + candidate.department;
    }
    QCOMPARE(names, (QStringList{"甲1/教务处", "甲2/教务处", "乙1/教务处", "乙2/教务处",
                                 "乙3/教务处", "乙4/教务处", "甲3/教务处", "丙1/后勤部"}));
}

void TestExamManagement::brokenSealsAndMarksAreFound() {
    const InterleavedExams& exams = m_exams;
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    // Both checks pass on 乙考试 as it was built.
    QCOMPARE(ReadParticipants(conn, exams.b, ParticipantCheck::Seal).status, RowCheck::Intact);
    QCOMPARE(ReadParticipants(conn, exams.b, ParticipantCheck::TakenMark).status, RowCheck::Intact);
    // A taken mark moved by one breaks both the mark and the seal over it.
    QVERIFY(conn.Execute(QStringLiteral("update JoinExam set 辅助码=辅助码+1 where 姓名='乙4'")));
    QCOMPARE(ReadParticipants(conn, exams.b, ParticipantCheck::TakenMark).status,
             RowCheck::Tampered);
    QCOMPARE(ReadParticipants(conn, exams.b, ParticipantCheck::Seal).status, RowCheck::Tampered);
    // A renamed participant keeps a good taken mark but breaks its seal.
    QCOMPARE(ReadParticipants(conn, exams.a, ParticipantCheck::Seal).status, RowCheck::Intact);
    QVERIFY(conn.Execute(QStringLiteral("update JoinExam set 姓名='甲9' where 姓名='甲2'")));
    QCOMPARE(ReadParticipants(conn, exams.a, ParticipantCheck::Seal).status, RowCheck::Tampered);
    QCOMPARE(ReadParticipants(conn, exams.a, ParticipantCheck::TakenMark).status, RowCheck::Intact);
}

// The operation column picks which write runs, and the trigger aborts one step of it. Every
// trigger ends with the same raise(abort) body.
void TestExamManagement::failedWritesLeaveEverything_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("trigger");
    const QString refuse = QStringLiteral(" begin select raise(abort, 'refused'); end");
    QTest::newRow("delete exam: results delete")
        << "delete"
        << "create trigger refuse before delete on ExamScore" + refuse;
    QTest::newRow("delete exam: kept answers delete")
        << "delete"
        << "create trigger refuse before delete on ExamAnswer" + refuse;
    QTest::newRow("delete exam: participant renumbering")
        << "delete"
        << "create trigger refuse before update of 编号 on JoinExam" + refuse;
    QTest::newRow("delete exam: result renumbering")
        << "delete"
        << "create trigger refuse before update of 编号 on ExamScore" + refuse;
    // Aborts the renumbering that follows the removal, after the deletes have already run.
    QTest::newRow("remove participants: renumbering")
        << "remove"
        << "create trigger refuse before update of 编号 on JoinExam" + refuse;
    // 乙3 is the first of the two asked for, so the delete aborts before anything is removed.
    QTest::newRow("remove participants: the delete")
        << "remove"
        << "create trigger refuse before delete on JoinExam when old.姓名='乙3'" + refuse;
    QTest::newRow("add participant: the row")
        << "add"
        << "create trigger refuse before insert on JoinExam" + refuse;
    // The seal goes in with the row, in the same statement.
    QTest::newRow("add participant: its seal")
        << "add"
        << "create trigger refuse before insert on JoinExam when new.备注 is not null" + refuse;
}

// The trigger is installed before the snapshot. Each operation must report failure, with false, -1
// or Failed, and leave every table matching the snapshot once the connection is closed.
void TestExamManagement::failedWritesLeaveEverything() {
    QFETCH(QString, operation);
    QFETCH(QString, trigger);
    const InterleavedExams& exams = m_exams;
    const qint64 eid = AddExaminee(QStringLiteral("新人"), kDepartment, kJob);
    QVERIFY(Exec(kPersonnelDb, trigger));
    const QStringList before = DumpAll();
    CADOConn conn;
    QVERIFY(conn.Connect(kPersonnelDb));
    if (operation == QLatin1String("delete")) {
        QVERIFY(!DeleteExamRows(conn, exams.b));
    } else if (operation == QLatin1String("remove")) {
        QStringList kept;
        QCOMPARE(RemoveUntakenParticipants(conn, exams.b,
                                           {ParticipantId(QStringLiteral("乙3"), exams.b),
                                            ParticipantId(QStringLiteral("乙2"), exams.b)},
                                           &kept),
                 -1);
    } else {
        QCOMPARE(AddExamineeToExam(conn, exams.c, eid), AddParticipantResult::Failed);
    }
    conn.Disconnect();
    QCOMPARE(DumpAll(), before);
}

// Runs without a GUI application. The moc include is needed for the Q_OBJECT class declared in
// this .cpp file.
QTEST_GUILESS_MAIN(TestExamManagement)
#include "test_exam_management.moc"
