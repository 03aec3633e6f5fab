// An exam cut off by a crash continues: the same questions, the answers given
// and the time left, for the same examinee only.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "data/schema.h"
#include "data/seals.h"
#include "data/settings_file.h"
#include "expected_seals.h"
#include "fixtures.h"
#include "kelvo_build_settings.h"
#include "records/exam_questions.h"
#include "records/progress_mark.h"
#include "scoped_clock.h"
#include "screen_fixture.h"
#include "scripted_seam.h"
#include "taking/ckelvodlg.h"
#include "taking/entry.h"
#include "widgets.h"

using namespace fixtures;

namespace {

// These strings must equal the department, job and exam name given to the scene in initTestCase,
// because Enter hands them to EnterExam to find the examinee and the exam.
const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");
const QString kExamName = QStringLiteral("安全考试");

// examNo stays 0 until initTestCase sets it; both examinees get the number of the scene's first
// exam, so they differ only in name.
struct Examinee {
    QString name;
    qint64 examNo = 0;
};

// The exam screen on a ticket, with the timers slowed down so that the test
// gives every tick itself.
struct Screen {
    // The long tick interval keeps the dialog's own timer from firing, so time used moves only by
    // the OnCountdownTick calls a test makes. Members are built in declaration order, so now and
    // clock already exist when the dialog is constructed, and the dialog is destroyed before them.
    explicit Screen(const ExamTicket& ticket) : dialog(ticket) {
        dialog.SetTickInterval(3600 * 1000);
        dialog.show();
    }
    // Tests move the screen's time by assigning a later value here; it starts at the same TestNow
    // that Enter uses when no minutes are given.
    QDateTime now = TestNow();
    // The lambda reads now on every call rather than copying it, so a later assignment to now
    // changes what the clock returns from then on.
    ScopedClock clock{[this] { return now; }};
    CKelvoDlg dialog;
};

// Clicks where the user would: on the indicator at the left of an option.
void ClickOption(QAbstractButton* button) {
    // The point is 8 pixels in from the left and halfway down, whatever the button's size, with no
    // keyboard modifier held.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// The sheet as it stands: every question with its answer.
QStringList Sheet() {
    // Tests take this snapshot before a step and compare it afterwards, to show the questions and
    // their answers were left as they were.
    return Dump(kExamDb, {QStringLiteral("question")});
}

// minutes is an offset from TestNow for the moment of entry: 0 enters at the draw time the other
// checks use, 61 is expected to find the exam closed, and 20 still resumes it. refusal may stay
// null where a test does not read the refusal text.
EnterResult Enter(const Examinee& who, ExamTicket* ticket, int minutes = 0,
                  QString* refusal = nullptr) {
    return EnterExam(who.examNo, kExamName, who.name, kDepartment, kJob,
                     TestNow().addSecs(minutes * 60), ticket, refusal);
}

}  // namespace

// Each test runs on a fresh copy of the scene made once in initTestCase: init calls Fresh and
// builds a new seam, and cleanup drops the seam before Leave, the reverse order.
class TestResume : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ticketIsWrittenWithTheDraw();
    void ownSheetContinues();
    void otherSheetsAreHandledAsBefore_data();
    void otherSheetsAreHandledAsBefore();
    void endedOrTakenExamDoesNotContinue();
    void screenGoesOnWhereItStood();
    void screenKeepsTheTicketUpToDate();
    void cutOffOnTheRulesShowsThemAgain();
    void gradingEndsTheTicket();
    void startIsMarkedBeforeAnyQuestion();
    void olderExamFileCannotTurnBackTheClock();
    void startedSheetIsNeverDrawnAgain_data();
    void startedSheetIsNeverDrawnAgain();
    void everyTicketFieldIsSealed_data();
    void everyTicketFieldIsSealed();
    void downtimeBeyondTheGraceCounts_data();
    void downtimeBeyondTheGraceCounts();
    void classmateOnThisPcKeepsTheSheet();
    void secondOwnExamKeepsTheFirst();
    void unstartedSheetOfAnotherDrawIsDrawnAfresh();

private:
    // The usual bank and papers; 张三 and 李四 of 教务处/科员 sit one exam.
    ScreenFixture m_fixture;
    // Rebuilt in init, so its ended flag and recorded texts start empty in each test; some tests
    // also call Clear just before the step under test so that only that step's messages count.
    std::unique_ptr<ScopedScriptedSeam> m_seam;
    Examinee m_me;
    Examinee m_other;
};

// Prepare runs once for the class; both exams use the same paper, and the second, 安全补考, is entered
// only in secondOwnExamKeepsTheFirst.
void TestResume::initTestCase() {
    m_me.name = QStringLiteral("张三");
    m_other.name = QStringLiteral("李四");
    Scene scene;
    scene.bankAndPapers = true;
    scene.examinees = {{m_me.name, kDepartment, kJob, 0}, {m_other.name, kDepartment, kJob, 0}};
    scene.exams = {{kExamName, QStringLiteral("安全试卷"), -10, 60, {0, 1}},
                   {QStringLiteral("安全补考"), QStringLiteral("安全试卷"), -10, 60, {0}}};
    QVERIFY(m_fixture.Prepare(scene));
    // ExamNo is read only after Prepare has succeeded. Sharing one exam number lets
    // otherSheetsAreHandledAsBefore and classmateOnThisPcKeepsTheSheet change who owns a sheet
    // while keeping the exam.
    m_me.examNo = m_other.examNo = m_fixture.ExamNo(0);
}

// Fresh must succeed before the seam is made; if this QVERIFY fails, QtTest skips the test body.
void TestResume::init() {
    QVERIFY(m_fixture.Fresh());
    m_seam = std::make_unique<ScopedScriptedSeam>();
}

void TestResume::cleanup() {
    m_seam.reset();
    m_fixture.Leave();
}

// A first entry expects exactly one ticket row matching the returned ticket, with 已用秒数 and 当前题号
// both 0 and the 备注 seal computed over those same values. The 6 passed to TicketSeal is the same
// count given to every WriteResumeTicket and SaveSheetProgress call in this file.
void TestResume::ticketIsWrittenWithTheDraw() {
    ExamTicket ticket;
    QCOMPARE(Enter(m_me, &ticket), EnterResult::Entered);
    QVERIFY(!ticket.resumed);
    const CRecordset row = Read(kExamDb, QStringLiteral("select * from ticket"));
    QCOMPARE(row.GetRecordCount(), 1);
    QCOMPARE(row.GetInt(QStringLiteral("参考ID")), ticket.participantId);
    QCOMPARE(row.GetInt(QStringLiteral("考试号")), m_me.examNo);
    // Enter with no minutes enters at TestNow, so the draw time is the text of that moment.
    QCOMPARE(row.GetString(QStringLiteral("抽题时间")), PaperTimeText(TestNow()));
    QCOMPARE(row.GetInt(QStringLiteral("已用秒数")), qint64(0));
    // 当前题号 0 is the rules screen, as everyTicketFieldIsSealed and cutOffOnTheRulesShowsThemAgain
    // use it: nothing has been started yet.
    QCOMPARE(row.GetInt(QStringLiteral("当前题号")), qint64(0));
    QVERIFY(!ticket.drawId.isEmpty());
    QCOMPARE(row.GetString(QStringLiteral("抽题号")), ticket.drawId);
    QCOMPARE(row.GetString(QStringLiteral("备注")),
             expected::TicketSeal(ticket.participantId, m_me.examNo, PaperTimeText(TestNow()),
                                  ticket.drawId, 0, 0, QString(), 6));
    // The draw is marked where the results are, not started yet.
    const CRecordset mark = Read(kPersonnelDb, QStringLiteral("select * from ExamProgress"));
    // One ExamProgress row is expected, tied to the same 参考ID and 抽题号. 最近保存 stays null until the
    // start button is clicked, as startIsMarkedBeforeAnyQuestion checks.
    QCOMPARE(mark.GetRecordCount(), 1);
    QCOMPARE(mark.GetInt(QStringLiteral("参考ID")), ticket.participantId);
    QCOMPARE(mark.GetString(QStringLiteral("抽题号")), ticket.drawId);
    QVERIFY(mark.IsNull(QStringLiteral("最近保存")));
    QCOMPARE(mark.GetString(QStringLiteral("校验码")),
             expected::ProgressSeal(ticket.participantId, m_me.examNo, PaperTimeText(TestNow()),
                                    ticket.drawId, 0, QString(), 0));
}

// A sheet with two stored answers and a ticket at 754 s on question 4 with B pending must come
// back unchanged on a second entry.
void TestResume::ownSheetContinues() {
    ExamTicket first;
    QCOMPARE(Enter(m_me, &first), EnterResult::Entered);
    {
        // The braces end exam's lifetime before Sheet and Enter read the file again.
        auto exam = Open(kExamDb);
        QVERIFY(StoreAnswer(*exam, 1, QStringLiteral("C")));
        QVERIFY(StoreAnswer(*exam, 5, QStringLiteral("ABD")));
        // The fields follow the ResumeTicket order used in SaveAt: participant, exam, draw time,
        // draw id, seconds used, current number, pending answer.
        QVERIFY(WriteResumeTicket(*exam,
                                  {first.participantId, m_me.examNo, first.drawnAt, first.drawId,
                                   754, 4, QStringLiteral("B")},
                                  6));
    }
    const QStringList sheet = Sheet();

    // A crash later, the same examinee enters the same exam again.
    ExamTicket again;
    // No SaveSheetProgress ran, so although entry is 20 minutes later, the time used is expected
    // to stay exactly 754 with no downtime added.
    QCOMPARE(Enter(m_me, &again, 20), EnterResult::Resumed);
    QVERIFY(again.resumed);
    QCOMPARE(again.participantId, first.participantId);
    QCOMPARE(again.secondsUsed, 754);
    QCOMPARE(again.current, 4);
    QCOMPARE(again.pending, QStringLiteral("B"));
    QCOMPARE(again.drawnAt, first.drawnAt);
    QCOMPARE(again.paperTime, first.paperTime);
    QCOMPARE(again.timeLimit, first.timeLimit);
    QCOMPARE(Sheet(), sheet);
    QVERIFY(!(*m_seam)->ended);
}

// What a first entry leaves in the exam file before m_me enters. The first three cases expect a
// fresh draw, and the last three expect a stop with the tamper text.
enum class Left {
    OtherExaminee,
    NoTicket,
    BrokenTicketOfOther,
    BrokenTicket,
    BrokenQuestion,
    MissingQuestion
};

// BrokenTicketOfOther and BrokenTicket get the same edit and differ only in whose sheet carries
// it. So the seal stops the program only on the entering examinee's own sheet.
void TestResume::otherSheetsAreHandledAsBefore_data() {
    QTest::addColumn<Left>("left");
    QTest::addColumn<int>("result");
    const int entered = int(EnterResult::Entered);
    const int stopped = int(EnterResult::Stopped);
    QTest::newRow("someone else's sheet") << Left::OtherExaminee << entered;
    QTest::newRow("a sheet without ticket") << Left::NoTicket << entered;
    QTest::newRow("someone else's, seal broken") << Left::BrokenTicketOfOther << entered;
    QTest::newRow("his own, time used altered") << Left::BrokenTicket << stopped;
    QTest::newRow("his own, a question altered") << Left::BrokenQuestion << stopped;
    QTest::newRow("his own, a question removed") << Left::MissingQuestion << stopped;
}

void TestResume::otherSheetsAreHandledAsBefore() {
    QFETCH(Left, left);
    QFETCH(int, result);
    // 李四 draws the sheet in the two someone-else cases and 张三 draws it otherwise; 张三 is always the
    // one who enters afterwards.
    const Examinee& owner =
        left == Left::OtherExaminee || left == Left::BrokenTicketOfOther ? m_other : m_me;
    ExamTicket first;
    QCOMPARE(Enter(owner, &first), EnterResult::Entered);
    // A stored answer on question 2 lets the Entered branch prove the old sheet was emptied: no 答题
    // may remain non-null afterwards.
    QVERIFY(StoreAnswer(*Open(kExamDb), 2, QStringLiteral("A")));
    switch (left) {
        case Left::OtherExaminee:
            break;
        case Left::NoTicket:
            QVERIFY(Exec(kExamDb, QStringLiteral("delete from ticket")));
            break;
        case Left::BrokenTicketOfOther:
        case Left::BrokenTicket:
            // The same edit in both cases changes 已用秒数 away from the sealed 0, so the outcome
            // differs only by owner.
            QVERIFY(Exec(kExamDb, QStringLiteral("update ticket set 已用秒数=3")));
            break;
        case Left::BrokenQuestion:
            QVERIFY(Exec(kExamDb, QStringLiteral("update question set 分值=9 where 编号=3")));
            break;
        case Left::MissingQuestion:
            QVERIFY(Exec(kExamDb, QStringLiteral("delete from question where 编号=6")));
            break;
    }
    // The snapshot is taken after the edit, so in the stopped cases the sheet must stay exactly as
    // the edit left it. The following Clear drops the messages of the first entry.
    const QStringList sheet = Sheet();
    (*m_seam)->Clear();

    ExamTicket ticket;
    QCOMPARE(int(Enter(m_me, &ticket)), result);
    // On a fresh draw the new ticket must belong to 张三's new entry, whatever the old one held.
    if (result == int(EnterResult::Entered)) {
        // Emptied before a fresh draw, as any sheet left behind.
        QVERIFY(!ticket.resumed);
        QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from question where 答题 is not "
                                               "null")),
                 qint64(0));
        QCOMPARE(Read(kExamDb, QStringLiteral("select 参考ID from ticket"))
                     .GetInt(QStringLiteral("参考ID")),
                 ticket.participantId);
        QVERIFY(!(*m_seam)->ended);
    } else {
        // A stop must end the program with the tamper text and leave the broken sheet in place
        // rather than drawing over it.
        QVERIFY((*m_seam)->ended);
        QCOMPARE((*m_seam)->LastText(), kExamQuestionsTamperedText);
        QCOMPARE(Sheet(), sheet);
    }
}

// Entry at minute 61 is refused as closed, and the sheet of the earlier entry must survive the
// refusal.
void TestResume::endedOrTakenExamDoesNotContinue() {
    ExamTicket first;
    QCOMPARE(Enter(m_me, &first), EnterResult::Entered);
    const QStringList sheet = Sheet();
    // The exam ended while the program was down: no way back into it.
    ExamTicket ticket;
    QString refusal;
    QCOMPARE(Enter(m_me, &ticket, 61, &refusal), EnterResult::Closed);
    QCOMPARE(refusal, QStringLiteral("本次考试已经结束，不能进入！"));
    QCOMPARE(Sheet(), sheet);
}

void TestResume::screenGoesOnWhereItStood() {
    ExamTicket first;
    QCOMPARE(Enter(m_me, &first), EnterResult::Entered);
    QVERIFY(StoreAnswer(*Open(kExamDb), 1, QStringLiteral("C")));
    // Each Open here is a temporary that lives only until the end of its statement. The ticket
    // puts the screen on question 6 with ABD pending and 600 s used.
    QVERIFY(WriteResumeTicket(*Open(kExamDb),
                              {first.participantId, m_me.examNo, first.drawnAt, first.drawId, 600,
                               6, QStringLiteral("ABD")},
                              6));
    ExamTicket ticket;
    // Entry is at TestNow with no progress save made, and the 600 s are expected to stand as
    // written.
    QCOMPARE(Enter(m_me, &ticket), EnterResult::Resumed);

    Screen screen(ticket);
    CKelvoDlg& dialog = screen.dialog;
    // Running at once, at question 6 with its choice, 20 of 30 minutes left.
    QVERIFY(dialog.IsStarted());
    QCOMPARE(dialog.CurrentNumber(), 6);
    // The limit is 30 minutes: 1800 − 600 = 1200 s, which the label shows as 00:20:00.
    QCOMPARE(dialog.RemainingSeconds(), 30 * 60 - 600);
    // A running exam hides the start button, which cutOffOnTheRulesShowsThemAgain finds visible on
    // a sheet not yet started.
    QVERIFY(!Child<QWidget>(&dialog, "startButton")->isVisible());
    QVERIFY(!Child<QWidget>(&dialog, "backButton")->isVisible());
    QCOMPARE(Child<QLabel>(&dialog, "remainingLabel")->text(), QStringLiteral("00:20:00"));
    // The pending ABD is restored onto question 6's check boxes, with A, B and D checked and C
    // not; question 1 uses radio buttons instead.
    QVERIFY(Child<QCheckBox>(&dialog, "optionACheckBox")->isChecked());
    QVERIFY(Child<QCheckBox>(&dialog, "optionBCheckBox")->isChecked());
    QVERIFY(!Child<QCheckBox>(&dialog, "optionCCheckBox")->isChecked());
    QVERIFY(Child<QCheckBox>(&dialog, "optionDCheckBox")->isChecked());
    // The choice on screen is stored as any other when moving on.
    Click(&dialog, "prevButton");
    // The first prev click, from 6 to 5, is what writes the pending choice into 答题.
    QCOMPARE(Read(kExamDb, QStringLiteral("select 答题 from question where 编号=6"))
                 .GetString(QStringLiteral("答题")),
             QStringLiteral("ABD"));
    // The answer stored before the crash is still there.
    Click(&dialog, "prevButton");
    // Together with the click above, these go 5 → 4 → 3 → 2 → 1.
    Click(&dialog, "prevButton");
    Click(&dialog, "prevButton");
    Click(&dialog, "prevButton");
    QCOMPARE(dialog.CurrentNumber(), 1);
    QVERIFY(Child<QRadioButton>(&dialog, "optionCRadio")->isChecked());

    // The countdown goes on from where it stood.
    dialog.OnCountdownTick();
    // now was not advanced before this tick, yet one second is taken: 1800 − 601 = 1199.
    QCOMPARE(dialog.RemainingSeconds(), 30 * 60 - 601);
}

// The ticket row is read back after each action to show what is written at once rather than on
// leaving the question.
void TestResume::screenKeepsTheTicketUpToDate() {
    ExamTicket ticket;
    QCOMPARE(Enter(m_me, &ticket), EnterResult::Entered);
    Screen screen(ticket);
    CKelvoDlg& dialog = screen.dialog;
    Click(&dialog, "startButton");
    // Joins 已用秒数, 当前题号 and 当前答案 with spaces; an empty answer leaves a trailing space, as in "0 1
    // ".
    const auto stored = [] {
        const CRecordset row = Read(kExamDb, QStringLiteral("select * from ticket"));
        return QStringLiteral("%1 %2 %3")
            .arg(row.GetInt(QStringLiteral("已用秒数")))
            .arg(row.GetInt(QStringLiteral("当前题号")))
            .arg(row.GetString(QStringLiteral("当前答案")));
    };
    // Starting moves the ticket from the rules, 0, to question 1 with no time used.
    QCOMPARE(stored(), QStringLiteral("0 1 "));

    // A choice reaches the ticket as it is made, before any move.
    ClickOption(Child<QRadioButton>(&dialog, "optionBRadio"));
    // A second radio click replaces the first, B then D, with time and number unchanged.
    QCOMPARE(stored(), QStringLiteral("0 1 B"));
    ClickOption(Child<QRadioButton>(&dialog, "optionDRadio"));
    QCOMPARE(stored(), QStringLiteral("0 1 D"));

    // The time used, every few ticks; the seal follows it.
    for (int tick = 0; tick < 5; ++tick) {
        // Each of the five ticks advances the scripted clock by one second, so 已用秒数 reads 5 and
        // the seal is recomputed over 5, 1 and D.
        screen.now = screen.now.addSecs(1);
        dialog.OnCountdownTick();
    }
    QCOMPARE(stored(), QStringLiteral("5 1 D"));
    const CRecordset row = Read(kExamDb, QStringLiteral("select 备注 from ticket"));
    QCOMPARE(row.GetString(QStringLiteral("备注")),
             expected::TicketSeal(ticket.participantId, m_me.examNo, ticket.drawnAt, ticket.drawId,
                                  5, 1, QStringLiteral("D"), 6));

    // Moving on stores the answer and starts the next question with no choice.
    Click(&dialog, "nextButton");
    // D is stored on question 1, and the ticket moves to 2 with an empty pending answer; the time
    // stays 5.
    QCOMPARE(stored(), QStringLiteral("5 2 "));
    // A lone tick of a multiple-choice question is no answer.
    for (int k = 2; k < 5; ++k) {
        // Three clicks, for k = 2, 3 and 4, go from question 2 to 5, a multiple-choice question
        // with check boxes.
        Click(&dialog, "nextButton");
    }
    QCOMPARE(dialog.CurrentNumber(), 5);
    ClickOption(Child<QCheckBox>(&dialog, "optionACheckBox"));
    // With only A ticked, the pending answer stays empty; after C it becomes AC.
    QCOMPARE(stored(), QStringLiteral("5 5 "));
    ClickOption(Child<QCheckBox>(&dialog, "optionCCheckBox"));
    QCOMPARE(stored(), QStringLiteral("5 5 AC"));
}

// Two entries with nothing between them leave 当前题号 at 0. So the resumed screen waits on the rules,
// and the full 30 minutes, 1800 s, remain after start.
void TestResume::cutOffOnTheRulesShowsThemAgain() {
    ExamTicket first;
    QCOMPARE(Enter(m_me, &first), EnterResult::Entered);
    const QStringList sheet = Sheet();
    ExamTicket ticket;
    QCOMPARE(Enter(m_me, &ticket), EnterResult::Resumed);
    QCOMPARE(Sheet(), sheet);
    Screen screen(ticket);
    CKelvoDlg& dialog = screen.dialog;
    QVERIFY(!dialog.IsStarted());
    QVERIFY(Child<QWidget>(&dialog, "startButton")->isVisible());
    Click(&dialog, "startButton");
    QCOMPARE(dialog.RemainingSeconds(), 30 * 60);
}

// Grading must write one ExamScore row, delete the ticket and keep the six questions, after which
// the exam is closed to the same examinee.
void TestResume::gradingEndsTheTicket() {
    ExamTicket ticket;
    QCOMPARE(Enter(m_me, &ticket), EnterResult::Entered);
    Screen screen(ticket);
    Click(&screen.dialog, "startButton");
    (*m_seam)->answers = {true};
    // The seam holds a scripted reply of true, set just before this click.
    Click(&screen.dialog, "submitButton");
    QCOMPARE(Count(kPersonnelDb, QStringLiteral("select count(*) from ExamScore")), qint64(1));
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from ticket")), qint64(0));
    // The report still shows the sheet; the examinee cannot come back to it.
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from question")), qint64(6));
    ExamTicket again;
    QCOMPARE(Enter(m_me, &again), EnterResult::Closed);
}

namespace {

// One progress save of the running exam at `now`, as the screen makes it.
void SaveAt(const ExamTicket& ticket, int secondsUsed, const QDateTime& now, int current = 1) {
    // The pending answer is always empty here. A failing QCOMPARE returns only from SaveAt, but
    // QtTest still records the test as failed.
    ResumeTicket resume{ticket.participantId, ticket.examNo, ticket.drawnAt, ticket.drawId,
                        secondsUsed,          current,       QString()};
    QCOMPARE(SaveSheetProgress(resume, 6, now), MarkWrite::Written);
}

// Reads the participant's ExamProgress row, with the id bound as a parameter.
CRecordset Mark(qint64 participantId) {
    return Read(kPersonnelDb, QStringLiteral("select * from ExamProgress where 参考ID=?"),
                {participantId});
}

}  // namespace

// Starting at TestNow + 40 s must stamp 最近保存 with that moment and reseal the mark with 0 s used,
// before any question. The five ticks then carry the mark to 5 s and 最近保存 to TestNow + 45 s.
void TestResume::startIsMarkedBeforeAnyQuestion() {
    ExamTicket ticket;
    QCOMPARE(Enter(m_me, &ticket), EnterResult::Entered);
    Screen screen(ticket);
    screen.now = TestNow().addSecs(40);
    Click(&screen.dialog, "startButton");
    QVERIFY(screen.dialog.IsStarted());
    const CRecordset mark = Mark(ticket.participantId);
    QCOMPARE(mark.GetString(QStringLiteral("最近保存")), PaperTimeText(screen.now));
    QCOMPARE(mark.GetString(QStringLiteral("校验码")),
             expected::ProgressSeal(ticket.participantId, m_me.examNo, ticket.drawnAt,
                                    ticket.drawId, 0, PaperTimeText(screen.now), 0));
    // The saves of the running exam raise the mark with the ticket.
    for (int tick = 0; tick < 5; ++tick) {
        screen.now = screen.now.addSecs(1);
        screen.dialog.OnCountdownTick();
    }
    QCOMPARE(Mark(ticket.participantId).GetInt(QStringLiteral("已用秒数")), qint64(5));
    QCOMPARE(Mark(ticket.participantId).GetString(QStringLiteral("最近保存")),
             PaperTimeText(screen.now));
}

// The exam file is rolled back from 1500 s to 60 s of time used, while the progress mark in the
// personnel file keeps 1500 s. Entering at 1530 s must take the higher value.
void TestResume::olderExamFileCannotTurnBackTheClock() {
    ExamTicket ticket;
    QCOMPARE(Enter(m_me, &ticket), EnterResult::Entered);
    SaveAt(ticket, 60, TestNow().addSecs(60));
    // A copy of exam.mdb taken at 60 s, put back after 1,500 s.
    const QString copy = m_fixture.FilePath(QStringLiteral("exam.copy"));
    // The copy holds the ticket as saved at 60 s, and it replaces the file after the 1500 s save.
    QVERIFY(QFile::copy(kExamDb, copy));
    SaveAt(ticket, 1500, TestNow().addSecs(1500), 5);
    QVERIFY(QFile::remove(kExamDb) && QFile::rename(copy, kExamDb));
    ExamTicket again;
    QCOMPARE(EnterExam(m_me.examNo, kExamName, m_me.name, kDepartment, kJob,
                       TestNow().addSecs(1530), &again),
             EnterResult::Resumed);
    QCOMPARE(again.drawId, ticket.drawId);
    QCOMPARE(again.secondsUsed, 1500);
    // Entry is 30 s after the last save at 1500 s, within the default grace of 120 s (600 − 480 in
    // downtimeBeyondTheGraceCounts), so nothing is charged.
    QCOMPARE(again.downtimeCharged, 0);
    // Both are brought up to it: the ticket's time is never below the mark's.
    QCOMPARE(Read(kExamDb, QStringLiteral("select 已用秒数 from ticket"))
                 .GetInt(QStringLiteral("已用秒数")),
             qint64(1500));
    // The ticket is raised to 1500 s as well, and this single resumption is expected to leave 中断次数
    // at 1.
    QCOMPARE(Mark(ticket.participantId).GetInt(QStringLiteral("中断次数")), qint64(1));
    // A save that reports less time never lowers the mark.
    SaveAt(again, 30, TestNow().addSecs(1540));
    // SaveAt still expects Written for the 30 s save, yet the mark keeps 1500.
    QCOMPARE(Mark(ticket.participantId).GetInt(QStringLiteral("已用秒数")), qint64(1500));
}

// Ways a started sheet can vanish from the exam file while its progress mark stays.
enum class Gone { EmptyFile, TicketDeleted, TicketOfAnother, TicketOfAnotherExam, Questions };

void TestResume::startedSheetIsNeverDrawnAgain_data() {
    QTest::addColumn<Gone>("gone");
    QTest::newRow("exam.mdb of another installation") << Gone::EmptyFile;
    QTest::newRow("ticket deleted") << Gone::TicketDeleted;
    QTest::newRow("ticket's 参考ID changed") << Gone::TicketOfAnother;
    QTest::newRow("ticket's 考试号 changed") << Gone::TicketOfAnotherExam;
    QTest::newRow("questions deleted") << Gone::Questions;
}

// A sheet with a saved mark, 300 s here, must never be replaced. Every loss is refused with
// kSheetElsewhereText instead of a new draw, and the program keeps running.
void TestResume::startedSheetIsNeverDrawnAgain() {
    QFETCH(Gone, gone);
    ExamTicket ticket;
    QCOMPARE(Enter(m_me, &ticket), EnterResult::Entered);
    SaveAt(ticket, 300, TestNow().addSecs(300));
    switch (gone) {
        case Gone::EmptyFile: {
            QVERIFY(QFile::remove(kExamDb));
            QString error;
            // Recreates an empty exam file, as another installation would have it; error carries
            // the reason for a failure.
            QVERIFY2(CreateDatabaseFile(kExamDb, DatabaseFile::Exam, &error), qPrintable(error));
            break;
        }
        case Gone::TicketDeleted:
            QVERIFY(Exec(kExamDb, QStringLiteral("delete from ticket")));
            break;
        case Gone::TicketOfAnother:
            // Adding 100 makes the ticket's id differ from 张三's; the next case does the same to
            // the exam number.
            QVERIFY(Exec(kExamDb, QStringLiteral("update ticket set 参考ID=参考ID+100")));
            break;
        case Gone::TicketOfAnotherExam:
            QVERIFY(Exec(kExamDb, QStringLiteral("update ticket set 考试号=考试号+100")));
            break;
        case Gone::Questions:
            QVERIFY(Exec(kExamDb, QStringLiteral("delete from question")));
            break;
    }
    (*m_seam)->Clear();
    ExamTicket again;
    QString refusal;
    QCOMPARE(Enter(m_me, &again, 10, &refusal), EnterResult::Closed);
    QCOMPARE(refusal, kSheetElsewhereText);
    // Nothing was drawn for him, and his mark is as it was.
    QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from ticket where 抽题号<>?"),
                   {ticket.drawId}),
             qint64(0));
    // The count above covers both outcomes, no ticket or only the original draw's. The mark keeps
    // 300 s and its draw id.
    QCOMPARE(Mark(ticket.participantId).GetInt(QStringLiteral("已用秒数")), qint64(300));
    QCOMPARE(Mark(ticket.participantId).GetString(QStringLiteral("抽题号")), ticket.drawId);
    QVERIFY(!(*m_seam)->ended);
}

// Each row makes one edit to a ticket sealed at 1500 s on question 2 with A pending, and every
// edit must stop the program. In the first row, 抽题时间 followed by 1500 reads the same as 抽题时间 plus
// 150 followed by 0.
void TestResume::everyTicketFieldIsSealed_data() {
    QTest::addColumn<QString>("edit");
    // Digits moved from 已用秒数 into 抽题时间: the same text joined without
    // separators.
    QTest::newRow("digits moved between fields")
        << QStringLiteral("update ticket set 抽题时间=抽题时间||'150', 已用秒数=0");
    // 当前题号 was 2, so both 0 and 3 are changes.
    QTest::newRow("当前题号 back to the rules") << QStringLiteral("update ticket set 当前题号=0");
    QTest::newRow("当前题号 moved on") << QStringLiteral("update ticket set 当前题号=3");
    QTest::newRow("当前答案") << QStringLiteral("update ticket set 当前答案='C'");
    QTest::newRow("抽题号") << QStringLiteral("update ticket set 抽题号='x'");
}

// Entry 30 minutes later must stop with the tamper text and leave the edited sheet as it is.
void TestResume::everyTicketFieldIsSealed() {
    QFETCH(QString, edit);
    ExamTicket ticket;
    QCOMPARE(Enter(m_me, &ticket), EnterResult::Entered);
    QVERIFY(WriteResumeTicket(*Open(kExamDb),
                              {ticket.participantId, m_me.examNo, ticket.drawnAt, ticket.drawId,
                               1500, 2, QStringLiteral("A")},
                              6));
    QVERIFY(Exec(kExamDb, edit));
    const QStringList sheet = Sheet();
    ExamTicket again;
    QCOMPARE(Enter(m_me, &again, 30), EnterResult::Stopped);
    QVERIFY((*m_seam)->ended);
    QCOMPARE((*m_seam)->LastText(), kExamQuestionsTamperedText);
    QCOMPARE(Sheet(), sheet);
}

// Worked numbers: the default grace is 120 s, so 100 s down costs nothing and 600 s costs 480. A
// grace of 0 charges all 600, 99999 is cut to 300 s leaving 300 charged, and text that is not a
// number falls back to the default, 480 again.
void TestResume::downtimeBeyondTheGraceCounts_data() {
    QTest::addColumn<QString>("grace");  // kelvoconf.ini, empty: not set
    QTest::addColumn<int>("downSeconds");
    QTest::addColumn<int>("charged");
    QTest::newRow("within the default grace") << QString() << 100 << 0;
    QTest::newRow("beyond the default grace") << QString() << 600 << 480;
    QTest::newRow("no grace") << QStringLiteral("0") << 600 << 600;
    QTest::newRow("grace held to its bound") << QStringLiteral("99999") << 600 << 300;
    QTest::newRow("grace not a number") << QStringLiteral("abc") << 600 << 480;
}

void TestResume::downtimeBeyondTheGraceCounts() {
    QFETCH(QString, grace);
    QFETCH(int, downSeconds);
    QFETCH(int, charged);
    // An empty grace writes no setting, so the default applies.
    if (!grace.isEmpty()) {
        ProfileFile settings;
        settings.SetString(QStringLiteral("exam"), QStringLiteral("ResumeGraceSeconds"), grace);
        QVERIFY(settings.Save());
    }
    ExamTicket ticket;
    QCOMPARE(Enter(m_me, &ticket), EnterResult::Entered);
    // The last save is at 400 s on question 3, and entry comes downSeconds later.
    const QDateTime killed = TestNow().addSecs(400);
    SaveAt(ticket, 400, killed, 3);
    ExamTicket again;
    QCOMPARE(EnterExam(m_me.examNo, kExamName, m_me.name, kDepartment, kJob,
                       killed.addSecs(downSeconds), &again),
             EnterResult::Resumed);
    QCOMPARE(again.downtimeCharged, charged);
    // The charge is added to the time used, for example 400 + 480 = 880 with the default grace.
    QCOMPARE(again.secondsUsed, 400 + charged);
    QCOMPARE(again.current, 3);
    // The mark is raised to the same total. The notice that follows must name the charge only when
    // there is one.
    QCOMPARE(Mark(ticket.participantId).GetInt(QStringLiteral("已用秒数")), qint64(400 + charged));
    // The examinee is told what the downtime cost.
    QCOMPARE(ResumeNoticeText(again).contains(DurationText(charged)), charged > 0);
}

// Two examinees take turns at one PC in the same exam: 张三 saves at 700 s on question 2, 李四 enters
// at minute 12 and draws his own sheet, and then 张三 comes back at minute 13.
void TestResume::classmateOnThisPcKeepsTheSheet() {
    ExamTicket mine;
    QCOMPARE(Enter(m_me, &mine), EnterResult::Entered);
    QVERIFY(StoreAnswer(*Open(kExamDb), 2, QStringLiteral("A")));
    SaveAt(mine, 700, TestNow().addSecs(700), 2);
    const QStringList sheet = Sheet();

    // A classmate sits down at the same PC and draws his own sheet.
    ExamTicket his;
    // 李四's entry at 720 s must draw a new sheet rather than resume 张三's.
    QCOMPARE(Enter(m_other, &his, 12), EnterResult::Entered);
    QVERIFY(his.participantId != mine.participantId);
    QVERIFY(Sheet() != sheet);
    SaveAt(his, 30, TestNow().addSecs(740));

    // Back at his PC, the first examinee finds his sheet as he left it.
    ExamTicket again;
    // 780 s is 80 s after 张三's last save, within the 120 s default grace, so his time stays 700.
    QCOMPARE(Enter(m_me, &again, 13), EnterResult::Resumed);
    QCOMPARE(again.drawId, mine.drawId);
    QCOMPARE(again.secondsUsed, 700);
    QCOMPARE(Sheet(), sheet);
    // And the classmate's is kept for him in turn.
    const std::optional<std::vector<qint64>> aside = SheetsSetAside(*Open(kExamDb));
    // The set-aside list must exist and hold only 李四's participant id.
    QVERIFY(aside && *aside == std::vector<qint64>{his.participantId});
    ExamTicket hisAgain;
    // 李四 returns 40 s after his own save at 740 s and gets his draw back.
    QCOMPARE(Enter(m_other, &hisAgain, 13), EnterResult::Resumed);
    QCOMPARE(hisAgain.drawId, his.drawId);
}

// 张三 leaves his first exam at 900 s on question 4 and draws a sheet for the second exam. When he
// returns 20 s after his last save, the first must resume at 900 s with its sheet untouched.
void TestResume::secondOwnExamKeepsTheFirst() {
    const Examinee second{m_me.name, m_fixture.ExamNo(1)};
    ExamTicket first;
    QCOMPARE(Enter(m_me, &first), EnterResult::Entered);
    SaveAt(first, 900, TestNow().addSecs(900), 4);
    const QStringList sheet = Sheet();
    ExamTicket other;
    QCOMPARE(EnterExam(second.examNo, QStringLiteral("安全补考"), m_me.name, kDepartment, kJob,
                       TestNow().addSecs(910), &other),
             EnterResult::Entered);
    ExamTicket again;
    QCOMPARE(EnterExam(m_me.examNo, kExamName, m_me.name, kDepartment, kJob, TestNow().addSecs(920),
                       &again),
             EnterResult::Resumed);
    QCOMPARE(again.secondsUsed, 900);
    QCOMPARE(again.current, 4);
    QCOMPARE(Sheet(), sheet);
}

void TestResume::unstartedSheetOfAnotherDrawIsDrawnAfresh() {
    // Left on the rules (nothing seen), the sheet may be drawn again.
    ExamTicket first;
    // No progress save was made, so 最近保存 was never set. Deleting the ticket therefore allows a new
    // draw with a new 抽题号, and the mark follows it with no time used.
    QCOMPARE(Enter(m_me, &first), EnterResult::Entered);
    QVERIFY(Exec(kExamDb, QStringLiteral("delete from ticket")));
    ExamTicket again;
    QCOMPARE(Enter(m_me, &again, 1), EnterResult::Entered);
    QVERIFY(again.drawId != first.drawId);
    QCOMPARE(Mark(again.participantId).GetString(QStringLiteral("抽题号")), again.drawId);
    QCOMPARE(again.secondsUsed, 0);
}

QTEST_MAIN(TestResume)
#include "test_resume.moc"
