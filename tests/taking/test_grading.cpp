// Grading the exam's question table and recording the result.

#include <QtTest>

#include "data/schema.h"
#include "data/seals.h"
#include "expected_seals.h"
#include "fixtures.h"
#include "records/exam_questions.h"
#include "scripted_seam.h"
#include "taking/entry.h"
#include "taking/grading.h"
#include "temp_installation.h"

using namespace fixtures;

namespace {

// Every participant that SetUpExam creates shares this department and job, and TicketOf copies
// them into each ticket. participantRowByItsId depends on that match: it changes 乙's 职务 so the row
// no longer matches the ticket.
const QString kExamName = QStringLiteral("期中考试");
const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");

// One question of a test sheet. It holds the type, the standard answer, the points it is worth and
// the answer already stored. An empty stored answer stands for an unanswered question.
struct SheetRow {
    QString type;
    QString standard;
    double points;
    QString stored;
};

// The ticket entering would give the participant of that name.
ExamTicket TicketOf(const QString& name) {
    // If several JoinExam rows share a name, the lowest ID wins. The exam number read here is then
    // used to look up that exam's pass mark.
    const CRecordset row = Read(
        kPersonnelDb,
        QStringLiteral("select ID, 编号, 考试号 from JoinExam where 姓名=? order by ID limit 1"),
        {name});
    // The exam number is built into the query text rather than bound. It comes from the database
    // as an integer, so it is always plain digits.
    const CRecordset exam =
        Read(kPersonnelDb, QStringLiteral("select 合格分数 from ExamArrange where 考试号=%1")
                               .arg(row.GetInt(QStringLiteral("考试号"))));
    ExamTicket ticket;
    ticket.examineeName = name;
    ticket.department = kDepartment;
    ticket.job = kJob;
    ticket.examNo = row.GetInt(QStringLiteral("考试号"));
    ticket.examName = kExamName;
    // The paper name and time limit repeat the values SetUpExam passes to AddExam. The ticket
    // therefore describes the exam that was actually arranged.
    ticket.paperName = QStringLiteral("安全试卷");
    ticket.paperTime = QStringLiteral("2030/04/28 09:15:00");
    ticket.timeLimit = QStringLiteral("30");
    ticket.participantId = row.GetInt(QStringLiteral("ID"));
    ticket.participantNo = static_cast<int>(row.GetInt(QStringLiteral("编号")));
    ticket.passMark = exam.GetString(QStringLiteral("合格分数")).toDouble();
    // The draw id includes the name, so each participant's kept sheet is told apart.
    // countCodeFollowsTakenCount relies on this when it keeps two sheets in a row.
    ticket.drawId = QStringLiteral("draw-") + name;
    return ticket;
}

// The sheet as the exam's question table holds it, kept on a server for him.
void KeepSheet(const ExamTicket& ticket) {
    // This must run after the sheet's questions are added. Otherwise the copy kept on the server
    // would not match the question table being graded.
    KeepSheetOnServer(ticket.participantId, ticket.drawId, ticket.paperName, ticket.paperTime);
}

// An exam with the given participants, all in the same department and job.
void SetUpExam(const QStringList& names, const QString& passMark) {
    std::vector<Participant> participants;
    for (const QString& name : names) {
        // Each participant carries the examinee id returned by AddExaminee, so the exam
        // arrangement points at real examinee rows.
        participants.push_back({name, kDepartment, kJob, AddExaminee(name, kDepartment, kJob)});
    }
    AddExam(kExamName, QStringLiteral("安全试卷"), TimeText(-10), TimeText(60), participants,
            QStringLiteral("30"), passMark);
}

}  // namespace

// These registrations let QTest data columns hold a SheetRow list. Without them, addColumn and
// QFETCH would not compile for this type.
Q_DECLARE_METATYPE(SheetRow)
Q_DECLARE_METATYPE(QList<SheetRow>)

class TestGrading : public QObject {
    Q_OBJECT

private slots:
    void grade_data();
    void grade();
    void countCodeFollowsTakenCount();
    void oneResultPerParticipant();
    void failureInTheMiddleWritesNothing_data();
    void failureInTheMiddleWritesNothing();
    void participantRowByItsId_data();
    void participantRowByItsId();
    void timeUsedText_data();
    void timeUsedText();
    void timeLimitMinutes_data();
    void timeLimitMinutes();
    void storedAnswers_data();
    void storedAnswers();
};

void TestGrading::grade_data() {
    QTest::addColumn<QList<SheetRow>>("sheet");
    QTest::addColumn<QString>("passMark");
    QTest::addColumn<double>("score");
    QTest::addColumn<bool>("passed");

    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    // 2 + 1 + 3 = 6, which equals the pass mark of 6, so a score equal to the mark counts as a
    // pass.
    QTest::newRow("all three types right, score equal to the pass mark")
        << QList<SheetRow>{{kSingleChoice, a, 2.0, a},
                           {kTrueFalse, b, 1.0, b},
                           {kMultipleChoice, QStringLiteral("ACD"), 3.0, QStringLiteral("ACD")}}
        << QStringLiteral("6") << 6.0 << true;
    // Both stored letters differ from the standard, so the score is 0, which is below the pass
    // mark of 1.
    QTest::newRow("wrong letters score nothing")
        << QList<SheetRow>{{kSingleChoice, a, 2.0, b}, {kTrueFalse, b, 1.0, a}}
        << QStringLiteral("1") << 0.0 << false;
    // The empty answer earns none of its 2 points. The score is 1.5, below the pass mark of 2, so
    // the exam fails.
    QTest::newRow("unanswered adds nothing")
        << QList<SheetRow>{{kSingleChoice, a, 2.0, {}}, {kTrueFalse, a, 1.5, a}}
        << QStringLiteral("2") << 1.5 << false;
    // A subset ("AB" for "ABC") and a superset ("ABC" for "AB") both earn nothing. Only the exact
    // "BD" scores, giving 3, which meets the pass mark of 3.
    QTest::newRow("multiple choice: the exact set only")
        << QList<SheetRow>{{kMultipleChoice, QStringLiteral("ABC"), 3.0, QStringLiteral("AB")},
                           {kMultipleChoice, QStringLiteral("AB"), 3.0, QStringLiteral("ABC")},
                           {kMultipleChoice, QStringLiteral("BD"), 3.0, QStringLiteral("BD")}}
        << QStringLiteral("3") << 3.0 << true;
    // In double arithmetic 0.7 + 0.1 is 0.7999999999999999, just under 0.8. Grading must still
    // treat it as meeting the pass mark of 0.8.
    QTest::newRow("a sum of tenths equal to the pass mark passes")
        << QList<SheetRow>{{kSingleChoice, a, 0.7, a}, {kTrueFalse, a, 0.1, a}}
        << QStringLiteral("0.8") << 0.8 << true;
    // A score of 0 against a pass mark of 0 passes, so the comparison accepts equality even with
    // nothing answered.
    QTest::newRow("nothing answered, pass mark 0")
        << QList<SheetRow>{{kSingleChoice, a, 2.0, {}}} << QStringLiteral("0") << 0.0 << true;
    // More answers than one statement writes: every third one wrong.
    QList<SheetRow> longSheet;
    for (int i = 0; i < 170; ++i) {
        // For i from 0 to 169, the multiples of 3 (0, 3, …, 168) are 57 wrong answers. That leaves
        // 170 − 57 = 113 right, which is above the pass mark of 100.
        longSheet.push_back({kSingleChoice, a, 1.0, i % 3 == 0 ? b : a});
    }
    QTest::newRow("a long sheet") << longSheet << QStringLiteral("100") << 113.0 << true;
}

void TestGrading::grade() {
    QFETCH(QList<SheetRow>, sheet);
    QFETCH(QString, passMark);
    QFETCH(double, score);
    QFETCH(bool, passed);

    // Each row gets a fresh installation and scripted seam, so results, count codes and kept
    // answers start empty for every case.
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    const QString name = QStringLiteral("李明");
    SetUpExam({name}, passMark);
    const ExamTicket ticket = TicketOf(name);
    for (const SheetRow& row : sheet) {
        AddSheetQuestion(row.type, row.standard, row.points, row.stored);
    }
    KeepSheet(ticket);

    // The 75 passed here is the number of seconds used. It comes back as 00h01m15s, both in the
    // outcome and in the ExamScore row.
    const GradeOutcome outcome = GradeAndRecord(*fixtures::Open(kExamDb), ticket, 75, TestNow());
    QVERIFY(!outcome.failed && !outcome.stopped);
    // A clean grading shows no messages through the seam.
    QVERIFY(seam->shown.empty());
    QVERIFY(qAbs(outcome.score - score) < 1e-9);
    QCOMPARE(outcome.passed, passed);
    QCOMPARE(outcome.timeUsed, QStringLiteral("00h01m15s"));
    QCOMPARE(outcome.examTime, QStringLiteral("2030/05/01  10:00:00"));

    // The marks of the review add up to the same score.
    double marked = 0;
    ExamQuestion question;
    // Each review mark is looked up by its question number, and only the points of right marks are
    // added. The total must equal the graded score, so the review and the result agree.
    for (const ReviewMark& mark :
         ReviewMarks(*fixtures::Open(kExamDb)).value_or(std::vector<ReviewMark>())) {
        QVERIFY(LoadExamQuestion(*fixtures::Open(kExamDb), mark.number, &question));
        marked += mark.right ? question.points : 0;
    }
    QVERIFY(qAbs(marked - score) < 1e-9);

    const CRecordset participant =
        Read(kPersonnelDb,
             QStringLiteral("select * from JoinExam where ID=%1").arg(ticket.participantId));
    const qint64 takenMark = participant.GetInt(QStringLiteral("辅助码"));
    // The participant row gets its 辅助码 when graded. Its 备注 seal must then match one built from the
    // name, exam number, 数字码 and that 辅助码 taken as text.
    QCOMPARE(takenMark, expected::TakenMark(ticket.participantId));
    QCOMPARE(
        participant.GetString(QStringLiteral("备注")),
        expected::ParticipantSeal(name, ticket.examNo, participant.GetInt(QStringLiteral("数字码")),
                                  QString::number(takenMark)));

    const CRecordset result = Read(kPersonnelDb, QStringLiteral("select * from ExamScore"));
    // Exactly one result row is written, and it is numbered 1 because it is the first result.
    QCOMPARE(result.GetRecordCount(), 1);
    const qint64 resultId = result.GetInt(QStringLiteral("ID"));
    QCOMPARE(result.GetInt(QStringLiteral("编号")), qint64(1));
    QCOMPARE(result.GetString(QStringLiteral("判断码")), expected::CodedScore(score));
    QCOMPARE(result.GetInt(QStringLiteral("数字码")), expected::PassCode(resultId, passed));
    // The 32位码 seal is checked against the whole result row. Every other column compared below is
    // therefore covered by that seal as well.
    QCOMPARE(result.GetString(QStringLiteral("32位码")), expected::ResultSeal(result));
    QCOMPARE(result.GetString(QStringLiteral("姓名")), name);
    QCOMPARE(result.GetString(QStringLiteral("部门")), kDepartment);
    QCOMPARE(result.GetString(QStringLiteral("组卷时间")), ticket.paperTime);
    QCOMPARE(result.GetString(QStringLiteral("考试用时")), QStringLiteral("00h01m15s"));
    QCOMPARE(result.GetInt(QStringLiteral("考试号")), ticket.examNo);

    // After one graded participant, the arrangement's 保存码 must equal the count code for this exam
    // with a count of 1.
    QCOMPARE(Read(kPersonnelDb, QStringLiteral("select 保存码 from ExamArrange"))
                 .GetString(QStringLiteral("保存码")),
             expected::CountCode(kExamName, 1));

    // Every question's answer is kept with the result, sealed, in exam order.
    const CRecordset codes =
        Read(kExamDb, QStringLiteral("select 编码号 from question order by 编号"));
    CRecordset kept = Read(kPersonnelDb, QStringLiteral("select * from ExamAnswer order by ID"));
    QCOMPARE(kept.GetRecordCount(), int(sheet.size()));
    for (int i = 0; i < sheet.size(); ++i, kept.MoveNext()) {
        const SheetRow& row = sheet[i];
        // An unanswered question is never right, even when its standard answer happens to be
        // empty. Otherwise, right means an exact text match.
        const bool right = !row.stored.isEmpty() && row.stored == row.standard;
        QCOMPARE(kept.GetInt(QStringLiteral("成绩ID")), resultId);
        QCOMPARE(kept.GetInt(QStringLiteral("题序")), qint64(i + 1));
        QCOMPARE(kept.GetInt(QStringLiteral("题数")), qint64(sheet.size()));
        // The question-bank id stays null because AddSheetQuestion builds the sheet directly.
        QVERIFY(kept.IsNull(QStringLiteral("试题ID")));  // a sheet made without the bank
        QCOMPARE(kept.GetString(QStringLiteral("题型")), row.type);
        QCOMPARE(kept.GetString(QStringLiteral("编码号")), codes.At(i, 0).toString());
        // Points are compared in QString::number form: 2.0 is kept as "2", while 0.7 stays "0.7".
        QCOMPARE(kept.GetString(QStringLiteral("分值")), QString::number(row.points));
        QCOMPARE(kept.GetString(QStringLiteral("答题")), row.stored);
        QCOMPARE(kept.GetInt(QStringLiteral("正误")), qint64(right ? 1 : 0));
        QCOMPARE(kept.GetString(QStringLiteral("得分")),
                 right ? QString::number(row.points) : QStringLiteral("0"));
        QCOMPARE(kept.GetString(QStringLiteral("备注")), expected::AnswerSeal(kept));
    }
}

void TestGrading::countCodeFollowsTakenCount() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    const QStringList names{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
    SetUpExam(names, QStringLiteral("1"));
    // Two of the three participants are graded. The question table is cleared after each one, so
    // every sheet holds only that person's single question.
    for (int i = 0; i < 2; ++i) {
        const ExamTicket ticket = TicketOf(names[i]);
        AddSheetQuestion(kSingleChoice, QStringLiteral("A"), 2, QStringLiteral("A"));
        KeepSheet(ticket);
        QVERIFY(!GradeAndRecord(*fixtures::Open(kExamDb), ticket, 10, TestNow()).failed);
        QVERIFY(ClearExamQuestions(*fixtures::Open(kExamDb)));
    }
    QCOMPARE(Read(kPersonnelDb, QStringLiteral("select 保存码 from ExamArrange"))
                 .GetString(QStringLiteral("保存码")),
             expected::CountCode(kExamName, 2));
    // The result numbers run 1 and 2, in the order the participants were graded.
    QCOMPARE(Count(kPersonnelDb, QStringLiteral("select max(编号) from ExamScore")), qint64(2));
    // The third participant still sees the exam: its count code verifies.
    const EntryQueryResult open = QueryOpenExams(names[2], kDepartment, kJob, TestNow());
    QVERIFY(!open.stopped);
    // The untaken participant still sees the exam. That only works if the 保存码 rewritten for a
    // count of 2 verifies. A graded participant, shown by 甲 on the next line, no longer sees it.
    QCOMPARE(open.exams.size(), size_t(1));
    QVERIFY(QueryOpenExams(names[0], kDepartment, kJob, TestNow()).exams.empty());
    QVERIFY(!seam->ended);
}

void TestGrading::oneResultPerParticipant() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    SetUpExam({QStringLiteral("李明")}, QStringLiteral("1"));
    const ExamTicket ticket = TicketOf(QStringLiteral("李明"));
    AddSheetQuestion(kSingleChoice, QStringLiteral("A"), 2, QStringLiteral("A"));
    KeepSheet(ticket);
    const GradeOutcome first = GradeAndRecord(*fixtures::Open(kExamDb), ticket, 10, TestNow());
    QVERIFY(!first.failed);
    // The dump is taken after the first grading, so the check below covers every table, not only
    // ExamScore.
    const QStringList before = DumpAll();

    // The same ticket graded again records nothing and says why.
    const GradeOutcome second = GradeAndRecord(*fixtures::Open(kExamDb), ticket, 20, TestNow());
    QVERIFY(second.failed);
    // A second grading is refused with alreadyTaken set. It writes nothing, not even a different
    // time used (20 instead of 10).
    QVERIFY(second.alreadyTaken);
    QCOMPARE(DumpAll(), before);
    QCOMPARE(Count(kPersonnelDb, QStringLiteral("select count(*) from ExamScore")), qint64(1));
}

void TestGrading::failureInTheMiddleWritesNothing_data() {
    QTest::addColumn<QString>("trigger");
    QTest::newRow("result row refused") << QStringLiteral(
        "create trigger refuse before insert on ExamScore "
        "begin select raise(abort, 'refused'); end");
    QTest::newRow("result seal refused") << QStringLiteral(
        "create trigger refuse before update of \"32位码\" on ExamScore "
        "begin select raise(abort, 'refused'); end");
    QTest::newRow("kept answer refused") << QStringLiteral(
        "create trigger refuse before insert on ExamAnswer "
        "begin select raise(abort, 'refused'); end");
    QTest::newRow("count code refused") << QStringLiteral(
        "create trigger refuse before update of 保存码 on ExamArrange "
        "begin select raise(abort, 'refused'); end");
}

void TestGrading::failureInTheMiddleWritesNothing() {
    QFETCH(QString, trigger);
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    SetUpExam({QStringLiteral("李明")}, QStringLiteral("1"));
    const ExamTicket ticket = TicketOf(QStringLiteral("李明"));
    AddSheetQuestion(kSingleChoice, QStringLiteral("A"), 2, QStringLiteral("A"));
    KeepSheet(ticket);
    // The trigger is installed before the before-dump is taken, so the comparison checks only the
    // grading's own writes.
    QVERIFY(Exec(kPersonnelDb, trigger));
    const QStringList before = DumpAll();

    const GradeOutcome outcome = GradeAndRecord(*fixtures::Open(kExamDb), ticket, 10, TestNow());
    QVERIFY(outcome.failed);
    QVERIFY(!outcome.stopped);
    QVERIFY(!seam->ended);
    // An unchanged dump means the earlier writes were undone too. Grading is all-or-nothing and
    // reports a plain failure, without stopping or ending the session.
    QCOMPARE(DumpAll(), before);
}

void TestGrading::participantRowByItsId_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("recorded");
    // 乙's row moves from 编号 2 to 1 when 甲's row before it goes.
    QTest::newRow("renumbered") << QStringLiteral(
                                       "delete from JoinExam where 姓名='甲'; "
                                       "update JoinExam set 编号=编号-1 where 编号>1")
                                << true;
    // With the row gone, or with its 职务 no longer matching the ticket's job, grading fails and
    // leaves every table as it was.
    QTest::newRow("row removed") << QStringLiteral("delete from JoinExam where 姓名='乙'") << false;
    QTest::newRow("row now someone else's")
        << QStringLiteral("update JoinExam set 职务='处长' where 姓名='乙'") << false;
}

void TestGrading::participantRowByItsId() {
    QFETCH(QString, change);
    QFETCH(bool, recorded);
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    ScopedScriptedSeam seam;
    SetUpExam({QStringLiteral("甲"), QStringLiteral("乙")}, QStringLiteral("1"));
    const ExamTicket ticket = TicketOf(QStringLiteral("乙"));
    // 乙 is the second participant, so the ticket carries 编号 2. After the renumbering, that number
    // belongs to no one.
    QCOMPARE(ticket.participantNo, 2);
    AddSheetQuestion(kSingleChoice, QStringLiteral("A"), 2, QStringLiteral("A"));
    KeepSheet(ticket);
    // The change is split on semicolons and each statement is run on its own. SkipEmptyParts drops
    // any empty piece so that Exec never gets an empty statement.
    for (const QString& statement : change.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QVERIFY(Exec(kPersonnelDb, statement));
    }
    const QStringList before = DumpAll();

    const GradeOutcome outcome = GradeAndRecord(*fixtures::Open(kExamDb), ticket, 10, TestNow());
    QCOMPARE(outcome.failed, !recorded);
    if (!recorded) {
        QCOMPARE(DumpAll(), before);
        return;
    }
    // Despite the stale 编号, the taken mark and the result go to 乙. Grading therefore finds the
    // participant by ID.
    QCOMPARE(
        Read(kPersonnelDb, QStringLiteral("select 姓名 from JoinExam where 辅助码 is not null"))
            .GetString(QStringLiteral("姓名")),
        QStringLiteral("乙"));
    QCOMPARE(Read(kPersonnelDb, QStringLiteral("select 姓名 from ExamScore"))
                 .GetString(QStringLiteral("姓名")),
             QStringLiteral("乙"));
}

void TestGrading::timeUsedText_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("forced at zero of 30 minutes") << 1800 << QStringLiteral("00h30m00s");
    QTest::newRow("after 75 seconds") << 75 << QStringLiteral("00h01m15s");
    // 2·3600 + 61 = 7261 seconds, which is 2 hours, 1 minute and 1 second. Each part is padded to
    // two digits.
    QTest::newRow("over two hours") << 2 * 3600 + 61 << QStringLiteral("02h01m01s");
    QTest::newRow("nothing") << 0 << QStringLiteral("00h00m00s");
}

void TestGrading::timeUsedText() {
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(TimeUsedText(seconds), text);
}

void TestGrading::timeLimitMinutes_data() {
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("minutes");
    QTest::newRow("30") << QStringLiteral("30") << 30;
    QTest::newRow("0") << QStringLiteral("0") << 0;
    // Only a whole, non-negative number of minutes is accepted. Negatives, fractions, words and
    // empty text all give 0.
    QTest::newRow("negative") << QStringLiteral("-5") << 0;
    QTest::newRow("fraction") << QStringLiteral("1.5") << 0;
    QTest::newRow("words") << QStringLiteral("三十") << 0;
    QTest::newRow("empty") << QString() << 0;
    // 99999999 minutes is 5,999,999,940 seconds, which is more than an int can hold. The limit is
    // refused and gives 0.
    QTest::newRow("too large for seconds") << QStringLiteral("99999999") << 0;
}

void TestGrading::timeLimitMinutes() {
    QFETCH(QString, limit);
    QFETCH(int, minutes);
    QCOMPARE(TimeLimitMinutes(limit), minutes);
}

void TestGrading::storedAnswers_data() {
    QTest::addColumn<bool>("a");
    QTest::addColumn<bool>("b");
    QTest::addColumn<bool>("c");
    QTest::addColumn<bool>("d");
    QTest::addColumn<QString>("answer");
    // Ticking a single box gives no multiple-choice answer, so the result is empty.
    QTest::newRow("one box is not stored") << false << true << false << false << QString();
    QTest::newRow("two boxes") << false << true << false << true << QStringLiteral("BD");
    QTest::newRow("all four") << true << true << true << true << QStringLiteral("ABCD");
}

void TestGrading::storedAnswers() {
    QFETCH(bool, a);
    QFETCH(bool, b);
    QFETCH(bool, c);
    QFETCH(bool, d);
    QFETCH(QString, answer);
    QCOMPARE(MultipleChoiceAnswer(a, b, c, d), answer);

    TempInstallation installation;
    QVERIFY(installation.IsValid());
    // Question 1 starts with the stored answer "AC". Question 2 is added with no stored answer.
    AddSheetQuestion(kMultipleChoice, QStringLiteral("BD"), 3, QStringLiteral("AC"));
    AddSheetQuestion(kSingleChoice, QStringLiteral("A"), 2);
    // Only answer values are stored; an answer never goes back to empty.
    QCOMPARE(StoreAnswer(*fixtures::Open(kExamDb), 1, answer), !answer.isEmpty());
    // Only question 1 counts as answered, whether or not the new answer was stored, because it
    // already held "AC".
    QCOMPARE(AnsweredNumbers(*fixtures::Open(kExamDb)).value_or(std::vector<int>()),
             std::vector<int>{1});
    ExamQuestion question;
    QVERIFY(LoadExamQuestion(*fixtures::Open(kExamDb), 1, &question));
    // When the store is refused, the earlier "AC" stays in place.
    QCOMPARE(question.answer, answer.isEmpty() ? QStringLiteral("AC") : answer);
    // Question 1 is marked right only when the answer is exactly the standard "BD". Question 2 is
    // never right because it is unanswered.
    QCOMPARE(ReviewMarks(*fixtures::Open(kExamDb)).value_or(std::vector<ReviewMark>()).at(0).right,
             answer == QLatin1String("BD"));
    QVERIFY(!ReviewMarks(*fixtures::Open(kExamDb)).value_or(std::vector<ReviewMark>()).at(1).right);
    QVERIFY(ClearExamQuestions(*fixtures::Open(kExamDb)));
    // Clearing the table leaves no questions of any type.
    QCOMPARE(CountExamQuestions(*fixtures::Open(kExamDb)).value_or(TypeCounts()).Total(), 0);
}

// QTEST_GUILESS_MAIN runs the tests under QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestGrading)
#include "test_grading.moc"
