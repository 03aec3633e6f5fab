// The exam entry query and entering an exam.

#include <QtTest>

#include "data/schema.h"
#include "data/seals.h"
#include "fixtures.h"
#include "records/exam_sheet.h"
#include "scripted_seam.h"
#include "taking/entry.h"
#include "taking/grading.h"
#include "temp_installation.h"

using namespace fixtures;

namespace {

const QString kName = QStringLiteral("李明");
const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");

enum Scene {
    StartInFuture,
    StartEqualsNow,
    Duplicate,
    EndsNow,
    Taken,
    OtherDepartment,
    NoArrangement,
};

QStringList Names(const EntryQueryResult& result) {
    QStringList names;
    for (const OpenExam& exam : result.exams) {
        names << exam.examName;
    }
    return names;
}

Participant Me(qint64 eid) {
    return {kName, kDepartment, kJob, eid};
}

}  // namespace

class TestEntry : public QObject {
    Q_OBJECT

private slots:
    void leftoversAreClearedBeforeANewDraw();
    void query_data();
    void query();
    void sameNameExamineesKeepTheirOwnRows();
    void ticketCarriesTheExamSettings();
};

void TestEntry::query_data() {
    QTest::addColumn<int>("scene");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("stopped");

    const QStringList both{QStringLiteral("期中考试"), QStringLiteral("新考试")};
    const QStringList first{QStringLiteral("期中考试")};
    QTest::newRow("start in the future is not listed") << int(StartInFuture) << first << false;
    QTest::newRow("start equal to now is listed") << int(StartEqualsNow) << both << false;
    QTest::newRow("duplicate rows reduced to the lower id") << int(Duplicate) << both << false;
    QTest::newRow("ended by this query, untaken row, no tamper stop")
        << int(EndsNow) << first << false;
    QTest::newRow("taken exam is not listed") << int(Taken) << first << false;
    QTest::newRow("same name in another department is someone else")
        << int(OtherDepartment) << first << false;
    QTest::newRow("untaken row without any arrangement stops")
        << int(NoArrangement) << QStringList() << true;
}

void TestEntry::query() {
    QFETCH(int, scene);
    QFETCH(QStringList, listed);
    QFETCH(bool, stopped);

    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    const qint64 eid = AddExaminee(kName, kDepartment, kJob);
    AddExam(QStringLiteral("期中考试"), QStringLiteral("安全试卷"), TimeText(-60),
            TimeText(60 * 24), {Me(eid)});

    const QString start = scene == StartInFuture ? TimeText(1) : TimeText(0);
    const QString end = scene == EndsNow ? TimeText(0) : TimeText(60);
    Participant participant = Me(eid);
    if (scene == OtherDepartment) {
        participant.department = QStringLiteral("后勤部");
    }
    const qint64 examNo =
        AddExam(QStringLiteral("新考试"), QStringLiteral("安全试卷"), start, end, {participant});
    const qint64 firstId = Count(kPersonnelDb, QStringLiteral("select max(ID) from JoinExam"));
    if (scene == Duplicate) {
        CADOConn conn;
        QVERIFY(conn.Connect(kPersonnelDb));
        QVERIFY(AddParticipantRow(conn, examNo, Me(eid), 9) > firstId);
    }
    if (scene == Taken) {
        const qint64 taken = TakenMark(firstId);
        QVERIFY(
            Exec(kPersonnelDb,
                 QStringLiteral("update JoinExam set 辅助码=?, 备注=? where ID=%1").arg(firstId),
                 {taken, ParticipantSeal(kName, examNo, ParticipantNumber(eid, firstId),
                                         QString::number(taken))}));
        QVERIFY(Exec(kPersonnelDb,
                     QStringLiteral("update ExamArrange set 保存码=? where 考试号=%1").arg(examNo),
                     {CountCode(QStringLiteral("新考试"), 1)}));
    }
    if (scene == NoArrangement) {
        QVERIFY(Exec(kPersonnelDb,
                     QStringLiteral("delete from ExamArrange where 考试号=%1").arg(examNo)));
    }

    const EntryQueryResult result = QueryOpenExams(kName, kDepartment, kJob, TestNow());
    QCOMPARE(result.stopped, stopped);
    QCOMPARE(seam->ended, stopped);
    QCOMPARE(Names(result), listed);
    if (stopped) {
        QCOMPARE(seam->shown.size(), size_t(1));
        QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Timed);
        QCOMPARE(seam->Last()->text, kDatabaseTamperedText);
        QCOMPARE(seam->Last()->title, kNoticeTitle);
        QCOMPARE(seam->Last()->seconds, 6);
        QCOMPARE(seam->exitCode, 0);
        return;
    }
    QVERIFY(seam->shown.empty());

    if (scene == Duplicate) {
        const CRecordset rows = Read(
            kPersonnelDb, QStringLiteral("select ID from JoinExam where 考试号=%1").arg(examNo));
        QCOMPARE(rows.GetRecordCount(), 1);
        QCOMPARE(rows.GetInt(QStringLiteral("ID")), firstId);
    }
    if (scene == EndsNow) {
        const CRecordset rs =
            Read(kPersonnelDb,
                 QStringLiteral("select 时效, 备注 from ExamArrange where 考试号=%1").arg(examNo));
        QCOMPARE(rs.GetString(QStringLiteral("时效")), QStringLiteral("结束"));
        QCOMPARE(rs.GetString(QStringLiteral("备注")),
                 ArrangementSeal(QStringLiteral("新考试"), start, end, QStringLiteral("结束")));
        // Every later query passes as well.
        const EntryQueryResult again = QueryOpenExams(kName, kDepartment, kJob, TestNow());
        QVERIFY(!again.stopped);
        QVERIFY(!seam->ended);
        QCOMPARE(Names(again), listed);
    }
}

void TestEntry::sameNameExamineesKeepTheirOwnRows() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    AddStandardBankAndPapers();
    const QString name = QStringLiteral("张伟");
    const Participant teacher{name, QStringLiteral("教务处"), QStringLiteral("科员"),
                              AddExaminee(name, QStringLiteral("教务处"), QStringLiteral("科员"))};
    const Participant engineer{
        name, QStringLiteral("信息中心"), QStringLiteral("工程师"),
        AddExaminee(name, QStringLiteral("信息中心"), QStringLiteral("工程师"))};
    const qint64 examNo = AddExam(QStringLiteral("期中考试"), QStringLiteral("安全试卷"),
                                  TimeText(-10), TimeText(60), {teacher, engineer});

    QStringList seen;
    for (const Participant& who : {teacher, engineer}) {
        const EntryQueryResult listed =
            QueryOpenExams(who.name, who.department, who.job, TestNow());
        QCOMPARE(listed.exams.size(), size_t(1));
        ExamTicket ticket;
        QCOMPARE(EnterExam(examNo, QStringLiteral("期中考试"), who.name, who.department, who.job,
                           &ticket),
                 EnterResult::Entered);
        const CRecordset row =
            Read(kPersonnelDb, QStringLiteral("select 部门, 职务, 编号 from JoinExam where ID=%1")
                                   .arg(ticket.participantId));
        QCOMPARE(row.GetString(QStringLiteral("部门")), who.department);
        QCOMPARE(row.GetString(QStringLiteral("职务")), who.job);
        QCOMPARE(row.GetInt(QStringLiteral("编号")), qint64(ticket.participantNo));

        const GradeOutcome outcome =
            GradeAndRecord(*fixtures::Open(kExamDb), ticket, 60, TestNow());
        QVERIFY(!outcome.failed && !outcome.stopped);
        QVERIFY(ClearExamSheet(*fixtures::Open(kExamDb)));
        seen << who.department;
    }
    QVERIFY(!seam->ended);
    const CRecordset results =
        Read(kPersonnelDb, QStringLiteral("select 部门, 职务 from ExamScore order by ID"));
    QCOMPARE(results.GetRecordCount(), 2);
    QCOMPARE(results.At(0, 0).toString(), teacher.department);
    QCOMPARE(results.At(1, 0).toString(), engineer.department);
    QCOMPARE(Count(kPersonnelDb,
                   QStringLiteral("select count(*) from JoinExam where 辅助码 is not null")),
             qint64(2));
    for (const Participant& who : {teacher, engineer}) {
        QVERIFY(QueryOpenExams(who.name, who.department, who.job, TestNow()).exams.empty());
    }
    QVERIFY(!seam->ended);
}

void TestEntry::ticketCarriesTheExamSettings() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    AddStandardBankAndPapers();
    const qint64 eid = AddExaminee(kName, kDepartment, kJob);
    const qint64 examNo =
        AddExam(QStringLiteral("期中考试"), QStringLiteral("综合试卷"), TimeText(-10), TimeText(60),
                {Me(eid)}, QStringLiteral("45"), QStringLiteral("7.5"));
    ExamTicket ticket;
    QCOMPARE(EnterExam(examNo, QStringLiteral("期中考试"), kName, kDepartment, kJob, &ticket),
             EnterResult::Entered);
    QCOMPARE(ticket.examNo, examNo);
    QCOMPARE(ticket.paperName, QStringLiteral("综合试卷"));
    QCOMPARE(ticket.timeLimit, QStringLiteral("45"));
    QCOMPARE(ticket.passMark, 7.5);
    QCOMPARE(ticket.paperTime, PaperTimeText(TestNow().addDays(-2)));
    QCOMPARE(ExamTicket::FromArgs(ticket.ToArgs()).participantId, ticket.participantId);
    // Two sections of one question per type each.
    const TypeCounts counts = CountExamQuestions(*fixtures::Open(kExamDb)).value_or(TypeCounts());
    QCOMPARE(counts.single, 2);
    QCOMPARE(counts.judge, 2);
    QCOMPARE(counts.multi, 2);
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from interim")), qint64(0));
    QVERIFY(!seam->ended);
}

void TestEntry::leftoversAreClearedBeforeANewDraw() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    AddStandardBankAndPapers();
    const QString name = QStringLiteral("李明");
    const qint64 eid = AddExaminee(name, QStringLiteral("教务处"), QStringLiteral("科员"));
    const qint64 examNo =
        AddExam(QStringLiteral("期中考试"), QStringLiteral("安全试卷"), TimeText(-10), TimeText(60),
                {{name, QStringLiteral("教务处"), QStringLiteral("科员"), eid}});
    // An abandoned draw and an exam that never reached its end.
    QVERIFY(Exec(kExamDb, QStringLiteral("insert into interim (科目, 题型, 题干, 分值) values "
                                         "('安全', '单选题', '残留的抽题', 2)")));
    AddSheetQuestion(kSingleChoice, QStringLiteral("A"), 2, QStringLiteral("A"));

    ExamTicket ticket;
    QCOMPARE(EnterExam(examNo, QStringLiteral("期中考试"), name, QStringLiteral("教务处"),
                       QStringLiteral("科员"), &ticket),
             EnterResult::Entered);
    QCOMPARE(CountExamQuestions(*fixtures::Open(kExamDb)).value_or(TypeCounts()).Total(), 6);
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from question where 题干 like '第%' "
                                           "or 题干='残留的抽题' or 答题 is not null")),
             qint64(0));
    QCOMPARE(Count(kExamDb, QStringLiteral("select max(编号) from question")), qint64(6));
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from interim")), qint64(0));
}

QTEST_GUILESS_MAIN(TestEntry)
#include "test_entry.moc"
