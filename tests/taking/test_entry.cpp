// The exam entry query and entering an exam.

#include <QtTest>

#include "data/schema.h"
#include "data/seals.h"
#include "expected_seals.h"
#include "fixtures.h"
#include "records/drawing.h"
#include "records/exam_questions.h"
#include "records/exam_rows.h"
#include "scripted_seam.h"
#include "taking/entry.h"
#include "taking/grading.h"
#include "temp_installation.h"

using namespace fixtures;

namespace {

// The one examinee most scenes use; Me builds his participant entry.
const QString kName = QStringLiteral("李明");
const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");

// Each scene makes one change to the installation before the query; the listed names and the stop
// flag come from query_data.
enum Scene {
    StartInFuture,
    StartEqualsNow,
    Duplicate,
    EndsNow,
    Taken,
    OtherDepartment,
    NoArrangement,
    OthersRowTampered,
    EndingBeforeTamper,
    EmptyStatus,
    EmptyStatusEndsNow,
    DashedTimes,
};

// Names in the order the result lists them; the comparison with a QStringList depends on that
// order.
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
    void enteringRechecks_data();
    void enteringRechecks();
    void paperKinds_data();
    void paperKinds();
    void unusableSettingsAreSaid_data();
    void unusableSettingsAreSaid();
};

// 期中考试 is always added open, from an hour before now to a day after, so it heads both lists; the
// scene changes only the second exam, 新考试, and a stop lists nothing at all.
void TestEntry::query_data() {
    QTest::addColumn<int>("scene");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("stopped");

    const QStringList both{QStringLiteral("期中考试"), QStringLiteral("新考试")};
    const QStringList first{QStringLiteral("期中考试")};
    QTest::newRow("start in the future is not listed") << int(StartInFuture) << first << false;
    QTest::newRow("start equal to now is listed") << int(StartEqualsNow) << both << false;
    QTest::newRow("a second row of him is refused") << int(Duplicate) << both << false;
    QTest::newRow("ended by this query, untaken row, no tamper stop")
        << int(EndsNow) << first << false;
    QTest::newRow("taken exam is not listed") << int(Taken) << first << false;
    QTest::newRow("same name in another department is someone else")
        << int(OtherDepartment) << first << false;
    QTest::newRow("untaken row without any arrangement stops")
        << int(NoArrangement) << QStringList() << true;
    QTest::newRow("broken seal on another examinee's row stops")
        << int(OthersRowTampered) << QStringList() << true;
    QTest::newRow("ending written before a tamper stop stays")
        << int(EndingBeforeTamper) << QStringList() << true;
    QTest::newRow("时效 holding the empty text is open") << int(EmptyStatus) << both << false;
    QTest::newRow("时效 holding the empty text ends") << int(EmptyStatusEndsNow) << first << false;
    QTest::newRow("times written with dashes") << int(DashedTimes) << both << false;
}

void TestEntry::query() {
    QFETCH(int, scene);
    QFETCH(QStringList, listed);
    QFETCH(bool, stopped);

    // Each data row gets its own installation, so no scene sees another's rows.
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    const qint64 eid = AddExaminee(kName, kDepartment, kJob);
    // TimeText takes minutes from TestNow: -60 is an hour ago, 60 * 24 a day ahead.
    AddExam(QStringLiteral("期中考试"), QStringLiteral("安全试卷"), TimeText(-60),
            TimeText(60 * 24), {Me(eid)});

    // These scenes set the end of 新考试 to exactly now, so the query itself ends it.
    const bool endsNow =
        scene == EndsNow || scene == EndingBeforeTamper || scene == EmptyStatusEndsNow;
    // StartInFuture starts one minute ahead, so 新考试 is not yet listed.
    QString start = scene == StartInFuture ? TimeText(1) : TimeText(0);
    QString end = endsNow ? TimeText(0) : TimeText(60);
    // DashedTimes writes the same times with '-' in place of '/', and both exams must still be
    // listed.
    if (scene == DashedTimes) {
        start.replace(QLatin1Char('/'), QLatin1Char('-'));
        end.replace(QLatin1Char('/'), QLatin1Char('-'));
    }
    Participant participant = Me(eid);
    if (scene == OtherDepartment) {
        participant.department = QStringLiteral("后勤部");
    }
    const qint64 examNo =
        AddExam(QStringLiteral("新考试"), QStringLiteral("安全试卷"), start, end, {participant});
    // The highest JoinExam ID after adding 新考试 is that exam's participant row, which Taken updates
    // and Duplicate expects to remain the only one.
    const qint64 firstId = Count(kPersonnelDb, QStringLiteral("select max(ID) from JoinExam"));
    if (scene == Duplicate) {
        CADOConn conn;
        QVERIFY(conn.Connect(kPersonnelDb));
        // A second row of the same examinee for the same exam is refused with -1.
        QCOMPARE(AddParticipantRow(conn, examNo, Me(eid), 9), qint64(-1));
    }
    if (scene == Taken) {
        // The taken mark, the participant seal and a count code of 1 are all written consistently,
        // so the row reads as taken rather than altered.
        const qint64 taken = expected::TakenMark(firstId);
        QVERIFY(Exec(
            kPersonnelDb,
            QStringLiteral("update JoinExam set 辅助码=?, 备注=? where ID=%1").arg(firstId),
            {taken,
             expected::ParticipantSeal(kName, examNo, expected::ParticipantNumber(eid, firstId),
                                       QString::number(taken))}));
        QVERIFY(Exec(kPersonnelDb,
                     QStringLiteral("update ExamArrange set 保存码=? where 考试号=%1").arg(examNo),
                     {expected::CountCode(QStringLiteral("新考试"), 1)}));
    }
    if (scene == NoArrangement) {
        // Deleting the arrangement leaves his untaken JoinExam row with no exam, which stops the
        // query.
        QVERIFY(Exec(kPersonnelDb,
                     QStringLiteral("delete from ExamArrange where 考试号=%1").arg(examNo)));
    }
    if (scene == OthersRowTampered) {
        // Another examinee's row is changed by adding 1 to 数字码 without a new seal; that stops the
        // query for this examinee too, listing nothing.
        const Participant other{
            QStringLiteral("王五"), QStringLiteral("后勤部"), kJob,
            AddExaminee(QStringLiteral("王五"), QStringLiteral("后勤部"), kJob)};
        AddExam(QStringLiteral("后勤考试"), QStringLiteral("安全试卷"), TimeText(-5), TimeText(60),
                {other});
        QVERIFY(Exec(kPersonnelDb,
                     QStringLiteral("update JoinExam set 数字码=数字码+1 where 姓名='王五'")));
    }
    if (scene == EndingBeforeTamper) {
        // Checked after the exam that ends now, in the order of 考试号.
        AddExam(QStringLiteral("后来的考试"), QStringLiteral("安全试卷"), TimeText(-5),
                TimeText(60), {});
        // 开始时间 of the later exam is changed after AddExam without rewriting its seal, which is
        // what stops the query.
        QVERIFY(Exec(kPersonnelDb,
                     QStringLiteral("update ExamArrange set 开始时间=? where "
                                    "考试名称='后来的考试'"),
                     {TimeText(-6)}));
    }
    if (scene == EmptyStatus || scene == EmptyStatusEndsNow) {
        // The seal counts the empty text as it counts a null.
        QVERIFY(Exec(kPersonnelDb,
                     QStringLiteral("update ExamArrange set 时效='' where 考试号=%1").arg(examNo)));
    }

    // The query runs at TestNow, the instant TimeText counts from.
    const EntryQueryResult result = QueryOpenExams(kName, kDepartment, kJob, TestNow());
    QCOMPARE(result.stopped, stopped);
    QCOMPARE(seam->ended, stopped);
    QCOMPARE(Names(result), listed);
    // A stop shows exactly one timed notice of the tamper text for 6 seconds and ends with exit
    // code 0.
    if (stopped) {
        QCOMPARE(seam->shown.size(), size_t(1));
        QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Timed);
        QCOMPARE(seam->Last()->text, kDatabaseTamperedText);
        QCOMPARE(seam->Last()->title, kNoticeTitle);
        QCOMPARE(seam->Last()->seconds, 6);
        QCOMPARE(seam->exitCode, 0);
        // The ending written to 新考试 before the stop stays on disk, with 时效 = 结束 and a seal that
        // matches it.
        if (scene == EndingBeforeTamper) {
            const CRecordset rs = Read(
                kPersonnelDb,
                QStringLiteral("select 时效, 备注 from ExamArrange where 考试号=%1").arg(examNo));
            QCOMPARE(rs.GetString(QStringLiteral("时效")), QStringLiteral("结束"));
            QCOMPARE(rs.GetString(QStringLiteral("备注")),
                     expected::ArrangementSeal(QStringLiteral("新考试"), start, end,
                                               QStringLiteral("结束")));
        }
        return;
    }
    // No notice at all when the query does not stop.
    QVERIFY(seam->shown.empty());

    // The refused duplicate left only the first row.
    if (scene == Duplicate) {
        const CRecordset rows = Read(
            kPersonnelDb, QStringLiteral("select ID from JoinExam where 考试号=%1").arg(examNo));
        QCOMPARE(rows.GetRecordCount(), 1);
        QCOMPARE(rows.GetInt(QStringLiteral("ID")), firstId);
    }
    // An exam ended by the query keeps a valid seal, so the next query passes without a stop and
    // lists the same names.
    if (endsNow) {
        const CRecordset rs =
            Read(kPersonnelDb,
                 QStringLiteral("select 时效, 备注 from ExamArrange where 考试号=%1").arg(examNo));
        QCOMPARE(rs.GetString(QStringLiteral("时效")), QStringLiteral("结束"));
        QCOMPARE(rs.GetString(QStringLiteral("备注")),
                 expected::ArrangementSeal(QStringLiteral("新考试"), start, end,
                                           QStringLiteral("结束")));
        // Every later query passes as well.
        const EntryQueryResult again = QueryOpenExams(kName, kDepartment, kJob, TestNow());
        QVERIFY(!again.stopped);
        QVERIFY(!seam->ended);
        QCOMPARE(Names(again), listed);
    }
}

// Two examinees share a name but differ in department and job; each must enter, be graded and be
// recorded against his own row.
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
                           TestNow(), &ticket),
                 EnterResult::Entered);
        // The row named by the ticket holds this examinee's department and job, and its 编号 is the
        // ticket's participant number.
        const CRecordset row =
            Read(kPersonnelDb, QStringLiteral("select 部门, 职务, 编号 from JoinExam where ID=%1")
                                   .arg(ticket.participantId));
        QCOMPARE(row.GetString(QStringLiteral("部门")), who.department);
        QCOMPARE(row.GetString(QStringLiteral("职务")), who.job);
        QCOMPARE(row.GetInt(QStringLiteral("编号")), qint64(ticket.participantNo));

        const GradeOutcome outcome =
            GradeAndRecord(*fixtures::Open(kExamDb), ticket, 60, TestNow());
        QVERIFY(!outcome.failed && !outcome.stopped);
        // The drawn questions are emptied before the second examinee enters.
        QVERIFY(ClearExamQuestions(*fixtures::Open(kExamDb)));
        seen << who.department;
    }
    QVERIFY(!seam->ended);
    const CRecordset results =
        Read(kPersonnelDb, QStringLiteral("select 部门, 职务 from ExamScore order by ID"));
    QCOMPARE(results.GetRecordCount(), 2);
    // Results come in ID order: the teacher's first, then the engineer's.
    QCOMPARE(results.At(0, 0).toString(), teacher.department);
    QCOMPARE(results.At(1, 0).toString(), engineer.department);
    // Both participant rows now carry a taken mark, and neither examinee is offered the exam
    // again.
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
    QCOMPARE(
        EnterExam(examNo, QStringLiteral("期中考试"), kName, kDepartment, kJob, TestNow(), &ticket),
        EnterResult::Entered);
    QCOMPARE(ticket.examNo, examNo);
    QCOMPARE(ticket.paperName, QStringLiteral("综合试卷"));
    QCOMPARE(ticket.timeLimit, QStringLiteral("45"));
    QCOMPARE(ticket.passMark, 7.5);
    // The paper time must be two days before TestNow, in PaperTimeText form.
    QCOMPARE(ticket.paperTime, PaperTimeText(TestNow().addDays(-2)));
    // A ticket turned into arguments and back keeps its participant ID.
    QCOMPARE(ExamTicket::FromArgs(ticket.ToArgs()).participantId, ticket.participantId);
    // Two sections of one question per type each.
    const TypeCounts counts = CountExamQuestions(*fixtures::Open(kExamDb)).value_or(TypeCounts());
    QCOMPARE(counts.single, 2);
    QCOMPARE(counts.judge, 2);
    QCOMPARE(counts.multi, 2);
    // The draw leaves interim empty.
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
                       QStringLiteral("科员"), TestNow(), &ticket),
             EnterResult::Entered);
    // Six questions drawn, none of them a leftover stem, none with a stored answer, numbered up to
    // 6, and interim empty.
    QCOMPARE(CountExamQuestions(*fixtures::Open(kExamDb)).value_or(TypeCounts()).Total(), 6);
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from question where 题干 like '第%' "
                                           "or 题干='残留的抽题' or 答题 is not null")),
             qint64(0));
    QCOMPARE(Count(kExamDb, QStringLiteral("select max(编号) from question")), qint64(6));
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from interim")), qint64(0));
}

// What changes between the exam being listed and being entered.
enum Recheck { Plain, EndedByQuery, TakenBefore, EmptyStatusText, Dashes };

void TestEntry::enteringRechecks_data() {
    QTest::addColumn<int>("recheck");
    // Offset in minutes from TestNow; the exam runs from -10 to +60, so +60 is already closed, -11
    // not begun, and +59 still open with dashed times.
    QTest::addColumn<int>("minutes");  // now, from the test clock
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("shown");

    const int entered = int(EnterResult::Entered);
    const int closed = int(EnterResult::Closed);
    const QString ended = QStringLiteral("本次考试已经结束，不能进入！");
    QTest::newRow("open") << int(Plain) << 0 << entered << QString();
    QTest::newRow("end passed since the list") << int(Plain) << 60 << closed << ended;
    QTest::newRow("ended by another query") << int(EndedByQuery) << 0 << closed << ended;
    QTest::newRow("not begun") << int(Plain) << -11 << closed
                               << QStringLiteral("本次考试还没有开始，不能进入！");
    QTest::newRow("taken since the list") << int(TakenBefore) << 0 << closed
                                          << QStringLiteral("您已经参加过本次考试，不能再次进入！");
    QTest::newRow("时效 holding the empty text")
        << int(EmptyStatusText) << 0 << entered << QString();
    QTest::newRow("times written with dashes") << int(Dashes) << 59 << entered << QString();
}

void TestEntry::enteringRechecks() {
    QFETCH(int, recheck);
    QFETCH(int, minutes);
    QFETCH(int, result);
    QFETCH(QString, shown);

    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    AddStandardBankAndPapers();
    QString start = TimeText(-10);
    QString end = TimeText(60);
    if (recheck == Dashes) {
        start.replace(QLatin1Char('/'), QLatin1Char('-'));
        end.replace(QLatin1Char('/'), QLatin1Char('-'));
    }
    const qint64 examNo = AddExam(QStringLiteral("期中考试"), QStringLiteral("安全试卷"), start,
                                  end, {Me(AddExaminee(kName, kDepartment, kJob))});
    const QDateTime now = TestNow().addSecs(60LL * minutes);
    ExamTicket ticket;
    if (recheck == EndedByQuery) {
        // Ending expired exams as of an hour later marks this exam ended, so entering at TestNow
        // is refused although now falls inside its window.
        QVERIFY(EndExpiredExams(*fixtures::Open(kPersonnelDb), TestNow().addSecs(3600)));
    }
    if (recheck == TakenBefore) {
        // TakenBefore enters and grades once at now, so the second entry below meets a taken row.
        QCOMPARE(
            EnterExam(examNo, QStringLiteral("期中考试"), kName, kDepartment, kJob, now, &ticket),
            EnterResult::Entered);
        QVERIFY(!GradeAndRecord(*fixtures::Open(kExamDb), ticket, 60, now).failed);
    }
    if (recheck == EmptyStatusText) {
        QVERIFY(Exec(kPersonnelDb, QStringLiteral("update ExamArrange set 时效=''")));
    }
    // A snapshot of both exam tables before entering, compared after a refusal to show nothing was
    // drawn or cleared.
    const QStringList before =
        Dump(kExamDb, {QStringLiteral("interim"), QStringLiteral("question")});

    QString refusal;
    // The refusal text is returned through the last argument and must equal the shown column,
    // empty when entered.
    QCOMPARE(int(EnterExam(examNo, QStringLiteral("期中考试"), kName, kDepartment, kJob, now,
                           &ticket, &refusal)),
             result);
    QVERIFY(!seam->ended);
    // Entering shows nothing itself: the screen says the refusal.
    QVERIFY(seam->shown.empty());
    QCOMPARE(refusal, shown);
    if (result == int(EnterResult::Entered)) {
        // An accepted entry draws six questions.
        QCOMPARE(CountExamQuestions(*fixtures::Open(kExamDb)).value_or(TypeCounts()).Total(), 6);
        return;
    }
    // Nothing drawn, nothing cleared.
    QCOMPARE(Dump(kExamDb, {QStringLiteral("interim"), QStringLiteral("question")}), before);
}

// Each row names a paper, the expected result, the refusal text and the number of questions drawn.
void TestEntry::paperKinds_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("questions");

    QTest::newRow("any subject") << QStringLiteral("全科试卷") << int(EnterResult::Entered)
                                 << QString() << 10;
    QTest::newRow("multi-subject paper without sections")
        << QStringLiteral("空的综合试卷") << int(EnterResult::PaperMissing)
        << QStringLiteral("找不到本次考试的试卷！") << 0;
    QTest::newRow("no such paper")
        << QStringLiteral("不存在的试卷") << int(EnterResult::PaperMissing)
        << QStringLiteral("找不到本次考试的试卷！") << 0;
    QTest::newRow("unreadable count")
        << QStringLiteral("坏规则试卷") << int(EnterResult::PaperMalformed)
        << MalformedRuleText(kTrueFalse, QStringLiteral("“简单=2x”不符合“难度=题数”的写法")) << 0;
}

void TestEntry::paperKinds() {
    QFETCH(QString, paper);
    QFETCH(int, result);
    QFETCH(QString, shown);
    QFETCH(int, questions);

    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    AddStandardBankAndPapers();
    const QString worker = QStringLiteral("职工");
    // Ten single-choice questions out of eight per subject: both subjects
    // must give some.
    AddPaper(Paper(QStringLiteral("全科试卷"), kModeAllSubjects, kNoSubject,
                   Group(worker, kEasy, 10, 1.0), PaperGroup(), PaperGroup()));
    // A multi-subject paper with no sections is refused as missing, the same as a paper that does
    // not exist.
    AddPaper(Paper(QStringLiteral("空的综合试卷"), kModeMultiSubject, kVariousSubjects,
                   Group(worker, kEasy, 1, 1.0), PaperGroup(), PaperGroup()));
    // A sealed paper whose second rule has a count that is no number: the
    // first one must not be drawn either.
    PaperGroup judge = Group(worker, kEasy, 2, 1.0);
    // The count 2x is not a number, so the whole paper is refused as malformed and the message
    // quotes the rule.
    judge.rule = QStringLiteral("职工:简单=2x;");
    AddPaper(Paper(QStringLiteral("坏规则试卷"), kModeSingleSubject, QStringLiteral("安全"),
                   Group(worker, kEasy, 2, 1.0), judge, PaperGroup()));
    const qint64 examNo = AddExam(QStringLiteral("期中考试"), paper, TimeText(-10), TimeText(60),
                                  {Me(AddExaminee(kName, kDepartment, kJob))});

    ExamTicket ticket;
    QString refusal;
    QCOMPARE(int(EnterExam(examNo, QStringLiteral("期中考试"), kName, kDepartment, kJob, TestNow(),
                           &ticket, &refusal)),
             result);
    QVERIFY(!seam->ended);
    QVERIFY(seam->shown.empty());
    QCOMPARE(refusal, shown);
    // The question count is 10 or 0 as the row says, and interim is empty either way.
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from question")), qint64(questions));
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from interim")), qint64(0));
    if (questions > 0) {
        // Ten single-choice questions spread over two subjects, as the comment above requires.
        QCOMPARE(Count(kExamDb, QStringLiteral("select count(distinct 科目) from question")),
                 qint64(2));
        QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from question where 题型=?"),
                       {kSingleChoice}),
                 qint64(10));
    }
}

// Each bad setting is refused on entry with a message naming the field and quoting the value as
// stored.
void TestEntry::unusableSettingsAreSaid_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("shown");
    const QString start = TimeText(-10);
    const auto said = [](const char* what, const QString& value) {
        return QStringLiteral("本次考试的%1“%2”无效，无法进入考试，请联系考试管理员！")
            .arg(QString::fromUtf8(what), value);
    };
    // Each of these time limits is refused, the empty text included.
    for (const char* limit : {"0", "-5", "99999", "abc", ""}) {
        QTest::addRow("time limit '%s'", limit)
            << start << QString::fromUtf8(limit) << QStringLiteral("6")
            << said("答题时限", QString::fromUtf8(limit));
    }
    // Pass marks that are not a number, the empty text included, are refused.
    for (const char* pass : {"abc", "nan", ""}) {
        QTest::addRow("pass mark '%s'", pass)
            << start << QStringLiteral("45") << QString::fromUtf8(pass)
            << said("合格分数", QString::fromUtf8(pass));
    }
    // A start with month 13 and day 45 is not a date.
    QTest::newRow("start no date")
        << QStringLiteral("2030/13/45 08:00") << QStringLiteral("45") << QStringLiteral("6")
        << said("开始时间", QStringLiteral("2030/13/45 08:00"));
}

void TestEntry::unusableSettingsAreSaid() {
    QFETCH(QString, start);
    QFETCH(QString, limit);
    QFETCH(QString, pass);
    QFETCH(QString, shown);
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    AddStandardBankAndPapers();
    const qint64 examNo =
        AddExam(QStringLiteral("期中考试"), QStringLiteral("安全试卷"), start, TimeText(60),
                {Me(AddExaminee(kName, kDepartment, kJob))}, limit, pass);
    // Listed, so that entering can say what is wrong.
    const EntryQueryResult open = QueryOpenExams(kName, kDepartment, kJob, TestNow());
    // The exam is still listed despite the bad setting; only entering refuses it.
    QCOMPARE(Names(open), QStringList{QStringLiteral("期中考试")});
    ExamTicket ticket;
    QString refusal;
    QCOMPARE(EnterExam(examNo, QStringLiteral("期中考试"), kName, kDepartment, kJob, TestNow(),
                       &ticket, &refusal),
             EnterResult::Closed);
    QCOMPARE(refusal, shown);
    QVERIFY(!seam->ended);
    QCOMPARE(WorkTableRows(), qint64(0));
}

// The entry tests run without a GUI application, as no screen is shown.
QTEST_GUILESS_MAIN(TestEntry)
#include "test_entry.moc"
