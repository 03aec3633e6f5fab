// The exam-taking screen: rules, storing answers, the countdown, submission,
// pictures and long exams, driven through its widgets offscreen.

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>
#include <map>

#include "data/schema.h"
#include "data/seals.h"
#include "expected_seals.h"
#include "fixtures.h"
#include "look/look.h"
#include "look/navigation.h"
#include "look/showmap.h"
#include "records/exam_questions.h"
#include "records/progress_mark.h"
#include "scoped_clock.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "taking/ckelvodlg.h"
#include "taking/entry.h"
#include "taking/question_grid.h"
#include "taking/question_options.h"
#include "taking/taking_screens.h"
#include "temp_installation.h"
#include "widgets.h"

using namespace fixtures;

namespace {

// The usual examinee, entered in initTestCase; department and job complete the exam's participant
// row.
const QString kName = QStringLiteral("张三");
const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");
const QString kExamName = QStringLiteral("安全考试");
const QString kWorker = QStringLiteral("职工");

// The rules as shown: each "\n\r" of the text is one line break.
const QString kRules = QStringLiteral(
    "请仔细阅读以下考试规则：\n\n"
    "1、单选题和判断题只能选一个答案，多选题必须选二个及以上答案。\n\n"
    "2、按“开始考试”，倒计时开始。\n\n"
    "3、按“下一题”或“上一题”后，才能保存当前答案。\n\n"
    "4、按“交卷”并确定后考试结束，倒计时结束将自动强制交卷。");

// The examinee enters the exam of a paper.
ExamTicket EnterPaper(const QString& examName, const QString& paperName,
                      const QString& examineeName) {
    // The exam opens before TestNow and closes after it, with limit "30" and pass mark "6", the
    // same defaults Ticket uses.
    const qint64 eid = AddExaminee(examineeName, kDepartment, kJob);
    const qint64 examNo = AddExam(examName, paperName, TimeText(-10), TimeText(60),
                                  {{examineeName, kDepartment, kJob, eid}}, QStringLiteral("30"),
                                  QStringLiteral("6"));
    ExamTicket ticket;
    // On any result but Entered, QTest::qFail records a failure, and the ticket is returned as it
    // stands.
    if (EnterExam(examNo, examName, examineeName, kDepartment, kJob, TestNow(), &ticket) !=
        EnterResult::Entered) {
        QTest::qFail("the exam could not be entered", __FILE__, __LINE__);
    }
    return ticket;
}

// Empty when question number has nothing stored in 答题.
QString Stored(int number) {
    return Read(kExamDb, QStringLiteral("select 答题 from question where 编号=%1").arg(number))
        .GetString(QStringLiteral("答题"));
}

// The standard answer is kept encoded in 编码号; DecodeAnswer gives the letters that
// reportValuesAtThePassMark chooses in order to answer rightly.
QString Standard(int number) {
    return DecodeAnswer(
        Read(kExamDb, QStringLiteral("select 编码号 from question where 编号=%1").arg(number))
            .GetString(QStringLiteral("编码号")));
}

// The screen as the examinee sees it, with the timers slowed down so that the
// test gives every tick itself.
struct Screen {
    // With an hour between ticks the real timers stay quiet, so only the test's calls to
    // OnClockTick and OnCountdownTick move the clock and the countdown.
    explicit Screen(const ExamTicket& ticket) : dialog(ticket) {
        dialog.SetTickInterval(3600 * 1000);
        dialog.show();
    }
    QString Text(const char* label) { return Child<QLabel>(&dialog, label)->text(); }
    bool Visible(const char* name) { return Child<QWidget>(&dialog, name)->isVisible(); }
    QuestionGrid* Grid() { return Child<QuestionGrid>(&dialog, "questionGrid"); }
    // The label is scrolled into sight first because, in long exams, a number outside the visible
    // part of the grid could not take the click. QVERIFY returns from Jump on a missing label.
    void Jump(int number) {
        QuestionNumberLabel* label = Grid()->NumberLabel(number);
        QVERIFY(label);
        Grid()->ensureWidgetVisible(label);
        QTest::mouseClick(label, Qt::LeftButton);
    }

    // now and clock are declared before dialog, so both exist before CKelvoDlg is built. Tests
    // move time by changing now, which the clock's function returns.
    QDateTime now = TestNow();
    ScopedClock clock{[this] { return now; }};
    CKelvoDlg dialog;
};

// Clicks where the user would: on the indicator at the left of an option.
void ClickOption(QAbstractButton* button) {
    // Eight pixels from the left edge, halfway down the button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Puts the choice on screen as the examinee would: a letter for single
// choice, 正确/错误 for true/false, the letters to leave ticked for multiple
// choice (in any order).
void Choose(CKelvoDlg* dialog, const QString& type, const QString& choice) {
    // An empty choice touches nothing, which is how rows store no answer.
    if (choice.isEmpty()) {
        return;
    }
    // The radio's name is built from the letter, so "B" clicks optionBRadio.
    if (type == kSingleChoice) {
        ClickOption(
            Child<QRadioButton>(dialog, qPrintable(QStringLiteral("option%1Radio").arg(choice))));
    } else if (type == kTrueFalse) {
        ClickOption(Child<QRadioButton>(
            dialog, choice == QStringLiteral("正确") ? "trueRadio" : "falseRadio"));
    } else {
        // A box is clicked only when its state differs from the wanted one, so "DA" leaves A and D
        // ticked and B and C clear, whatever was ticked before.
        for (const QString& letter :
             {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}) {
            auto* box = Child<QCheckBox>(
                dialog, qPrintable(QStringLiteral("option%1CheckBox").arg(letter)));
            if (box->isChecked() != choice.contains(letter)) {
                ClickOption(box);
            }
        }
    }
}

// Matches the usual sheet: 1-2 single choice, 3-4 true/false, 5-6 multiple choice.
QString TypeOf(int number) {
    return number <= 2 ? kSingleChoice : number <= 4 ? kTrueFalse : kMultipleChoice;
}

// The highest ID is the row written by the latest submission.
CRecordset LastResult() {
    return Read(kPersonnelDb, QStringLiteral("select * from ExamScore order by ID desc limit 1"));
}

}  // namespace

// QtTest calls initTestCase once, then each slot in declared order, with init before and cleanup
// after each one.
class TestScreenTaking : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opening();
    void gridHeadings_data();
    void gridHeadings();
    void beforeTheStart_data();
    void beforeTheStart();
    void startShowsTheFirstQuestion();
    void storingAnswers_data();
    void storingAnswers();
    void countdownForcesSubmission();
    void submissionQuestion_data();
    void submissionQuestion();
    void submissionFaults_data();
    void submissionFaults();
    void reportValuesAtThePassMark_data();
    void reportValuesAtThePassMark();
    void pointsAddUpToThePassMark();
    void withoutUsableLimit();
    void pictureBesideTheQuestion();
    void longExamStaysReachable();
    void numbersByKeyboard_data();
    void numbersByKeyboard();
    void longOptionTextFits();
    void maximisedLayout();

private:
    // The usual exam as entered, with another time limit or pass mark.
    ExamTicket Ticket(const QString& timeLimit = QStringLiteral("30"),
                      const QString& passMark = QStringLiteral("6")) const;

    // Questions 1-2 single choice (2 points), 3-4 true/false (1 point), 5-6
    // multiple choice (3 points), drawn for the usual examinee.
    ScreenFixture m_fixture;
    // Filled in initTestCase; Ticket copies it and changes only the limit and the pass mark.
    ExamTicket m_ticket;
    std::unique_ptr<ScopedScriptedSeam> m_seamSlot;
    ScriptedSeam* m_seam = nullptr;  // the one in m_seamSlot
};

void TestScreenTaking::initTestCase() {
    ApplyApplicationLook();
    RegisterTakingScreens();
    Scene scene;
    scene.bankAndPapers = true;
    scene.more = [this] {
        m_ticket = EnterPaper(kExamName, QStringLiteral("安全试卷"), kName);
        QCOMPARE(CountExamQuestions(*fixtures::Open(kExamDb)).value_or(TypeCounts()).Total(), 6);
    };
    QVERIFY(m_fixture.Prepare(scene));
}

ExamTicket TestScreenTaking::Ticket(const QString& timeLimit, const QString& passMark) const {
    ExamTicket ticket = m_ticket;
    ticket.timeLimit = timeLimit;
    ticket.passMark = passMark.toDouble();
    return ticket;
}

void TestScreenTaking::init() {
    QVERIFY(m_fixture.Fresh());
    // Each test gets a new seam, kept alive by the unique_ptr until cleanup.
    m_seamSlot = std::make_unique<ScopedScriptedSeam>();
    m_seam = &**m_seamSlot;
}

void TestScreenTaking::cleanup() {
    m_seam = nullptr;
    m_seamSlot.reset();
    m_fixture.Leave();
}

void TestScreenTaking::opening() {
    // A limit of 45 is shown as given in limitLabel.
    Screen screen(Ticket(QStringLiteral("45")));
    QCOMPARE(screen.dialog.windowTitle(), QStringLiteral("奥凡 Orvane"));
    QCOMPARE(screen.Text("rulesLabel"), kRules);
    QCOMPARE(screen.Text("examNameLabel"), kExamName);
    QCOMPARE(screen.Text("limitLabel"), QStringLiteral("45"));
    QCOMPARE(screen.Text("clockLabel"), QStringLiteral("2030年05月01日　10:00:00"));
    // Before the start, only the rules, the start, back and exit buttons, the clock, the limit and
    // the grid are visible.
    for (const char* shown : {"rulesLabel", "startButton", "backButton", "exitButton", "clockLabel",
                              "limitLabel", "questionGrid"}) {
        QVERIFY2(screen.Visible(shown), shown);
    }
    for (const char* hidden :
         {"prevButton", "nextButton", "submitButton", "optionsLabel", "remainingCaptionLabel",
          "optionARadio", "trueRadio", "optionACheckBox", "optionALetterLabel", "stemEdit"}) {
        QVERIFY2(!screen.Visible(hidden), hidden);
    }
    // All six numbers are in the grid before the start.
    QCOMPARE(screen.Grid()->Count(), 6);
    SaveForViewing(&screen.dialog, QStringLiteral("taking_rules.png"));

    // The clock renews on every tick.
    screen.now = screen.now.addSecs(61);
    screen.dialog.OnClockTick();
    QCOMPARE(screen.Text("clockLabel"), QStringLiteral("2030年05月01日　10:01:01"));
}

// A count of zero leaves that heading empty and the later numerals close up; without single
// choice, true/false is headed 一、.
void TestScreenTaking::gridHeadings_data() {
    QTest::addColumn<int>("single");
    QTest::addColumn<int>("judge");
    QTest::addColumn<int>("multi");
    QTest::addColumn<QStringList>("headings");

    QTest::newRow("all three") << 2 << 2 << 2
                               << QStringList{QStringLiteral("一、单选题"),
                                              QStringLiteral("二、判断题"),
                                              QStringLiteral("三、多选题")};
    QTest::newRow("no single choice")
        << 0 << 2 << 1
        << QStringList{QString(), QStringLiteral("一、判断题"), QStringLiteral("二、多选题")};
    QTest::newRow("no true/false")
        << 7 << 0 << 1
        << QStringList{QStringLiteral("一、单选题"), QString(), QStringLiteral("二、多选题")};
    QTest::newRow("multiple choice only")
        << 0 << 0 << 3 << QStringList{QString(), QString(), QStringLiteral("一、多选题")};
}

void TestScreenTaking::gridHeadings() {
    QFETCH(int, single);
    QFETCH(int, judge);
    QFETCH(int, multi);
    QFETCH(QStringList, headings);

    // The sheet is rebuilt from the row's counts in type order, so the numbers run through single
    // choice, then true/false, then multiple choice.
    QVERIFY(ClearExamQuestions(*fixtures::Open(kExamDb)));
    for (int i = 0; i < single; ++i) {
        AddSheetQuestion(kSingleChoice, QStringLiteral("A"), 2.0);
    }
    for (int i = 0; i < judge; ++i) {
        AddSheetQuestion(kTrueFalse, QStringLiteral("B"), 1.0);
    }
    for (int i = 0; i < multi; ++i) {
        AddSheetQuestion(kMultipleChoice, QStringLiteral("AB"), 3.0);
    }
    // A sheet starts only on its draw's progress mark, which belongs to a
    // participant.
    const qint64 eid = AddExaminee(QStringLiteral("网格"), kDepartment, kJob);
    const qint64 examNo =
        AddExam(QStringLiteral("网格考试"), QStringLiteral("安全试卷"), TimeText(-10), TimeText(60),
                {{QStringLiteral("网格"), kDepartment, kJob, eid}});
    ExamTicket ticket;
    ticket.examNo = examNo;
    // Count returns the query's first column, here the participant's ID in JoinExam.
    ticket.participantId =
        Count(kPersonnelDb, QStringLiteral("select ID from JoinExam where 考试号=?"), {examNo});
    ticket.drawId = QStringLiteral("网格");
    ProgressMark mark;
    mark.participantId = ticket.participantId;
    mark.examNo = examNo;
    mark.drawId = ticket.drawId;
    QCOMPARE(WriteDrawnMark(*fixtures::Open(kPersonnelDb), mark), MarkWrite::Written);
    Screen screen(ticket);
    QuestionGrid* grid = screen.Grid();
    QCOMPARE(grid->Count(), single + judge + multi);

    // Each heading stands level with the first row of its section; a section
    // starts a new row.
    const int counts[] = {single, judge, multi};
    int first = 1;
    int top = grid->NumberLabel(1)->y();
    for (int section = 0; section < 3; ++section) {
        QLabel* heading = grid->HeadingLabel(section);
        // A null heading is read as empty text, which matches the empty entry for a missing
        // section.
        QCOMPARE(heading ? heading->text() : QString(), headings[section]);
        // An empty section has no numbers and takes no row.
        if (counts[section] == 0) {
            continue;
        }
        QCOMPARE(grid->NumberLabel(first)->y(), top);
        QCOMPARE(heading->y(), top);
        for (int i = 1; i < counts[section]; ++i) {
            const QuestionNumberLabel* label = grid->NumberLabel(first + i);
            QCOMPARE(label->x(), grid->NumberLabel(first)->x() + 35 * (i % 5));
            QCOMPARE(label->y(), top + 20 * (i / 5));
        }
        first += counts[section];
        top += 20 * ((counts[section] + 4) / 5);
    }

    // The numeral beside a question follows its type, not the grid's headings.
    screen.dialog.findChild<QPushButton*>(QStringLiteral("startButton"))->click();
    // single + 1 is the first true/false question, or the first multiple choice when there is
    // none. Its numeral is 二、 or 三、 even where the grid heads that section 一、.
    screen.Jump(single + 1);
    QCOMPARE(screen.Text("sectionLabel"), judge ? QStringLiteral("二、") : QStringLiteral("三、"));
}

void TestScreenTaking::beforeTheStart_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("next");
    QTest::addColumn<bool>("ended");

    // The expected screen is kept as an int and compared as one.
    QTest::newRow("返回 leads to exam entry")
        << QStringLiteral("backButton") << int(ScreenId::ExamEntry) << false;
    QTest::newRow("退出 ends the program")
        << QStringLiteral("exitButton") << int(ScreenId::None) << true;
    QTest::newRow("close box ends the program") << QString() << int(ScreenId::None) << true;
}

void TestScreenTaking::beforeTheStart() {
    QFETCH(QString, way);
    QFETCH(int, next);
    QFETCH(bool, ended);

    Screen screen(Ticket());
    // Enter and Escape close nothing, and nothing answers before the start.
    QTest::keyClick(&screen.dialog, Qt::Key_Escape);
    QTest::keyClick(&screen.dialog, Qt::Key_Return);
    QTest::mouseClick(screen.Grid()->NumberLabel(3), Qt::LeftButton);
    QVERIFY(screen.dialog.isVisible());
    // CurrentNumber 0 and an empty numberLabel show that the click on number 3 selected nothing.
    QCOMPARE(screen.dialog.CurrentNumber(), 0);
    QCOMPARE(screen.Text("numberLabel"), QString());
    QVERIFY(m_seam->shown.empty());

    // An empty way stands for the close box.
    if (way.isEmpty()) {
        screen.dialog.close();
    } else {
        Click(&screen.dialog, qPrintable(way));
    }
    QCOMPARE(m_seam->ended, ended);
    QCOMPARE(int(NextScreenOf(&screen.dialog).id), next);
    // Each way out before the start empties the sheet, even 返回, which leads back to exam entry.
    QCOMPARE(CountExamQuestions(*fixtures::Open(kExamDb)).value_or(TypeCounts()).Total(), 0);
}

void TestScreenTaking::startShowsTheFirstQuestion() {
    Screen screen(Ticket());
    // Starting swaps the rules and their buttons for the question controls.
    Click(&screen.dialog, "startButton");
    for (const char* hidden : {"rulesLabel", "startButton", "backButton", "exitButton"}) {
        QVERIFY2(!screen.Visible(hidden), hidden);
    }
    for (const char* shown : {"prevButton", "nextButton", "submitButton", "optionsLabel",
                              "remainingCaptionLabel", "optionARadio", "optionDLetterLabel"}) {
        QVERIFY2(screen.Visible(shown), shown);
    }
    // A limit of 30 shows as 00:30:00 before the first tick.
    QCOMPARE(screen.Text("remainingLabel"), QStringLiteral("00:30:00"));
    QCOMPARE(screen.Text("numberLabel"), QStringLiteral("1、"));
    QCOMPARE(screen.Text("sectionLabel"), QStringLiteral("一、"));
    // Two spaces separate type and points on this screen.
    QCOMPARE(screen.Text("typeScoreLabel"), QStringLiteral("单选题  每题2分"));
    // Stem and option C are compared with question 1 as loaded from the exam database.
    ExamQuestion first;
    QVERIFY(LoadExamQuestion(*fixtures::Open(kExamDb), 1, &first));
    QCOMPARE(Child<QPlainTextEdit>(&screen.dialog, "stemEdit")->toPlainText(), first.stem);
    QCOMPARE(OptionTextOf(Child<QRadioButton>(&screen.dialog, "optionCRadio")), first.options[2]);
    QVERIFY(screen.Grid()->NumberLabel(1)->IsCurrent());
    SaveForViewing(&screen.dialog, QStringLiteral("taking_single.png"));

    // True/false replaces the A-D radios and letters with its own.
    screen.Jump(3);
    QCOMPARE(screen.Text("sectionLabel"), QStringLiteral("二、"));
    QCOMPARE(screen.Text("typeScoreLabel"), QStringLiteral("判断题  每题1分"));
    QVERIFY(screen.Visible("trueRadio") && screen.Visible("trueLetterLabel"));
    QVERIFY(!screen.Visible("optionARadio") && !screen.Visible("optionALetterLabel"));
    SaveForViewing(&screen.dialog, QStringLiteral("taking_judge.png"));
    screen.Jump(6);
    QCOMPARE(screen.Text("sectionLabel"), QStringLiteral("三、"));
    // Multiple choice adds the 2-4 answers rule to the type line.
    QCOMPARE(screen.Text("typeScoreLabel"), QStringLiteral("多选题  每题3分(选2-4个答案)"));
    QVERIFY(screen.Visible("optionDCheckBox") && !screen.Visible("trueRadio"));
    QCOMPARE(screen.Text("numberLabel"), QStringLiteral("6、"));
    SaveForViewing(&screen.dialog, QStringLiteral("taking_multi.png"));
}

// before is stored ahead of the screen, and move is next, prev, jump or submit. stored is the
// expected 答题, and notice is the expected timed message, empty when none.
void TestScreenTaking::storingAnswers_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("before");  // stored before the screen opens
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("notice");

    const QString none;
    const QString first = QStringLiteral("已经是第1题了！");
    const QString last = QStringLiteral("已经是最后一题了！");
    QTest::newRow("single choice, next") << 1 << none << "B"
                                         << "next"
                                         << "B" << none;
    // Prev on question 1 still stores C, though the move is refused with the first-question
    // notice.
    QTest::newRow("single choice, previous on the first question") << 1 << none << "C"
                                                                   << "prev"
                                                                   << "C" << first;
    // True/false is stored as a letter: 正确 gives A and 错误 gives B.
    QTest::newRow("正确 stores A") << 3 << none << "正确"
                                   << "next"
                                   << "A" << none;
    QTest::newRow("错误 stores B") << 4 << none << "错误"
                                   << "prev"
                                   << "B" << none;
    // Ticks chosen as D then A are stored as AD.
    QTest::newRow("ticks stored in letter order") << 5 << none << "DA"
                                                  << "next"
                                                  << "AD" << none;
    QTest::newRow("last question, stored though the move is refused") << 6 << none << "ABD"
                                                                      << "next"
                                                                      << "ABD" << last;
    // A single tick is no multiple-choice answer: nothing is stored, and an earlier AC stays.
    QTest::newRow("a single tick is not stored") << 5 << none << "B"
                                                 << "next" << none << none;
    QTest::newRow("a single tick keeps the earlier answer") << 5 << "AC"
                                                            << "B"
                                                            << "prev"
                                                            << "AC" << none;
    QTest::newRow("a changed answer replaces the earlier one") << 6 << "AB"
                                                               << "CD"
                                                               << "prev"
                                                               << "CD" << none;
    QTest::newRow("no choice stores nothing") << 2 << none << none << "next" << none << none;
    // A jump leaves without storing, and an earlier A survives a choice of 错误 on screen.
    QTest::newRow("a jump does not store") << 1 << none << "B"
                                           << "jump" << none << none;
    QTest::newRow("a jump leaves the stored answer") << 3 << "A"
                                                     << "错误"
                                                     << "jump"
                                                     << "A" << none;
    // Submission stores the answer on screen before the report is requested.
    QTest::newRow("submission stores") << 4 << none << "正确"
                                       << "submit"
                                       << "A" << none;
}

void TestScreenTaking::storingAnswers() {
    QFETCH(int, number);
    QFETCH(QString, before);
    QFETCH(QString, choice);
    QFETCH(QString, move);
    QFETCH(QString, stored);
    QFETCH(QString, notice);

    const ExamTicket ticket = Ticket();
    if (!before.isEmpty()) {
        // Stored before the Screen is built, so the dialog meets it as an earlier answer.
        QVERIFY(StoreAnswer(*fixtures::Open(kExamDb), number, before));
    }
    Screen screen(ticket);
    Click(&screen.dialog, "startButton");
    // Start shows question 1, so only other numbers need a jump.
    if (number != 1) {
        screen.Jump(number);
    }
    Choose(&screen.dialog, TypeOf(number), choice);
    // Messages raised while choosing are cleared, so only what the move shows is counted.
    m_seam->Clear();

    if (move == QLatin1String("next")) {
        Click(&screen.dialog, "nextButton");
    } else if (move == QLatin1String("prev")) {
        Click(&screen.dialog, "prevButton");
    } else if (move == QLatin1String("jump")) {
        // number % 6 + 1 always names another question: 6 goes to 1, and each other number to the
        // next.
        screen.Jump(number % 6 + 1);
    } else {
        Click(&screen.dialog, "submitButton");
    }

    QCOMPARE(Stored(number), stored);
    // Submission leaves for the report, so no grid or notice check follows.
    if (move == QLatin1String("submit")) {
        QCOMPARE(NextScreenOf(&screen.dialog).id, ScreenId::ScoreReport);
        return;
    }
    // The grid shows what is stored.
    QCOMPARE(screen.Grid()->NumberLabel(number)->Mark(),
             stored.isEmpty() ? 0 : int(kAnsweredBarPicture));
    // No notice means the move happened and the current question changed. A notice means a
    // 5-second timed message and the screen stayed on number.
    if (notice.isEmpty()) {
        QVERIFY(m_seam->shown.empty());
        QVERIFY(screen.dialog.CurrentNumber() != number);
    } else {
        QCOMPARE(m_seam->shown.size(), size_t(1));
        QCOMPARE(m_seam->Last()->kind, ScriptedSeam::Kind::Timed);
        QCOMPARE(m_seam->Last()->text, notice);
        QCOMPARE(m_seam->Last()->title, QStringLiteral("Kelvo提示"));
        QCOMPARE(m_seam->Last()->seconds, 5);
        QCOMPARE(screen.dialog.CurrentNumber(), number);
    }
    QCOMPARE(screen.Text("numberLabel"), QString::number(screen.dialog.CurrentNumber()) + "、");
}

void TestScreenTaking::countdownForcesSubmission() {
    // A limit of "1" gives 60 ticks: the first shows 00:00:59, 58 more reach 00:00:01, and the
    // sixtieth reaches 00:00:00.
    Screen screen(Ticket(QStringLiteral("1")));
    Click(&screen.dialog, "startButton");
    QVERIFY(screen.dialog.IsCountdownRunning());
    Choose(&screen.dialog, kSingleChoice, QStringLiteral("D"));

    screen.dialog.OnCountdownTick();
    QCOMPARE(screen.Text("remainingLabel"), QStringLiteral("00:00:59"));
    for (int i = 0; i < 58; ++i) {
        screen.dialog.OnCountdownTick();
    }
    QCOMPARE(screen.Text("remainingLabel"), QStringLiteral("00:00:01"));
    QVERIFY(m_seam->shown.empty());
    // No report is requested before the last tick.
    QCOMPARE(NextScreenOf(&screen.dialog).id, ScreenId::None);

    screen.dialog.OnCountdownTick();
    QCOMPARE(screen.Text("remainingLabel"), QStringLiteral("00:00:00"));
    // Reaching zero stops the countdown, shows a 10-second timed message and requests the report.
    QVERIFY(!screen.dialog.IsCountdownRunning());
    QCOMPARE(m_seam->shown.size(), size_t(1));
    QCOMPARE(m_seam->Last()->kind, ScriptedSeam::Kind::Timed);
    QCOMPARE(m_seam->Last()->text, QStringLiteral("考试时间到，强制交卷!"));
    QCOMPARE(m_seam->Last()->title, QStringLiteral("Kelvo提醒"));
    QCOMPARE(m_seam->Last()->seconds, 10);
    QCOMPARE(NextScreenOf(&screen.dialog).id, ScreenId::ScoreReport);

    // The answer on screen counts, and the whole limit is the time used.
    QCOMPARE(Stored(1), QStringLiteral("D"));
    QCOMPARE(LastResult().GetString(QStringLiteral("考试用时")), QStringLiteral("00h01m00s"));
    // Further ticks after the end change nothing.
    screen.dialog.OnCountdownTick();
    QCOMPARE(screen.Text("remainingLabel"), QStringLiteral("00:00:00"));
    QCOMPARE(m_seam->shown.size(), size_t(1));
}

void TestScreenTaking::submissionQuestion_data() {
    QTest::addColumn<bool>("byCloseBox");
    QTest::newRow("交卷") << false;
    QTest::newRow("close box") << true;
}

void TestScreenTaking::submissionQuestion() {
    QFETCH(bool, byCloseBox);

    Screen screen(Ticket());
    Click(&screen.dialog, "startButton");
    // One tick before the first ask, so the time used before the second ask is 1 + 74 = 75
    // seconds, recorded as 00h01m15s.
    screen.dialog.OnCountdownTick();
    const auto ask = [&] {
        if (byCloseBox) {
            screen.dialog.close();
        } else {
            Click(&screen.dialog, "submitButton");
        }
    };

    // No: the exam goes on and so does the countdown.
    m_seam->answers = {false};
    ask();
    QCOMPARE(m_seam->shown.size(), size_t(1));
    QCOMPARE(m_seam->Last()->kind, ScriptedSeam::Kind::Question);
    QCOMPARE(m_seam->Last()->text, QStringLiteral("您确定要交卷!"));
    QCOMPARE(m_seam->Last()->title, QStringLiteral("Kelvo提醒"));
    QVERIFY(screen.dialog.isVisible());
    QVERIFY(screen.dialog.IsCountdownRunning());
    QCOMPARE(NextScreenOf(&screen.dialog).id, ScreenId::None);
    // Declining writes no result row.
    QCOMPARE(Count(kPersonnelDb, QStringLiteral("select count(*) from ExamScore")), 0);

    // Yes: graded after 75 seconds of the 30 minutes.
    for (int i = 0; i < 74; ++i) {
        screen.dialog.OnCountdownTick();
    }
    ask();
    // The second ask leads to the report, not to the end of the program.
    QVERIFY(!m_seam->ended);
    QVERIFY(!screen.dialog.isVisible());
    const ScreenRequest next = NextScreenOf(&screen.dialog);
    QCOMPARE(next.id, ScreenId::ScoreReport);
    QCOMPARE(ReportValues::FromArgs(next.args).examName, kExamName);
    QCOMPARE(LastResult().GetString(QStringLiteral("考试用时")), QStringLiteral("00h01m15s"));
}

void TestScreenTaking::numbersByKeyboard_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestScreenTaking::numbersByKeyboard() {
    QFETCH(int, key);
    Screen screen(Ticket());
    Click(&screen.dialog, "startButton");
    Choose(&screen.dialog, kSingleChoice, QStringLiteral("B"));
    // Question 1 is answered and stored, and the screen moves to 2.
    Click(&screen.dialog, "nextButton");

    // A number cell takes the focus and says what it holds.
    QuestionNumberLabel* first = screen.Grid()->NumberLabel(1);
    QuestionNumberLabel* fifth = screen.Grid()->NumberLabel(5);
    // The accessible name adds 已答 only when an answer is stored.
    QCOMPARE(first->accessibleName(), QStringLiteral("第1题 已答"));
    QCOMPARE(fifth->accessibleName(), QStringLiteral("第5题"));
    // TabFocus lets the keyboard reach each cell.
    QVERIFY(fifth->focusPolicy() & Qt::TabFocus);
    screen.dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen.dialog));
    fifth->setFocus();
    QVERIFY(fifth->hasFocus());
    // The key moves to that question, as a click does; the screen stays.
    QTest::keyClick(fifth, Qt::Key(key));
    QCOMPARE(screen.dialog.CurrentNumber(), 5);
    QCOMPARE(screen.Text("numberLabel"), QStringLiteral("5、"));
    QVERIFY(screen.dialog.isVisible());
    QCOMPARE(NextScreenOf(&screen.dialog).id, ScreenId::None);
    SaveForViewing(&screen.dialog, QStringLiteral("taking_focus.png"));
}

// fault names the database the sql runs on, and shown lists the messages expected after the
// confirmation. leave is the reply to the offer to leave, and ended says whether the program ends.
void TestScreenTaking::submissionFaults_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("leave");  // the answer to the offer of leaving
    QTest::addColumn<bool>("ended");

    // The trigger aborts every insert into ExamScore with the message x, which ends the failure
    // text in brackets.
    const QString refuse = QStringLiteral(
        "create trigger refuse before insert on ExamScore begin select raise(abort, 'x'); end");
    const QString failed = QStringLiteral("交卷失败！成绩没有记录下来。");
    const QString offer = QStringLiteral(
        "是否不记成绩，退出本次考试？\n退出后本次考试没有您的成绩，也不算参加过，"
        "您的答案不会保存。");
    // What failed and where follows: the file, a short reason, the engine's words.
    const QString refused = failed + QStringLiteral("\n数据库文件%1：数据库出错。\n（x）");
    QTest::newRow("result cannot be recorded, the examinee stays")
        << kPersonnelDb << refuse << QStringList{refused, offer} << false << false;
    QTest::newRow("result cannot be recorded, the examinee leaves")
        << kPersonnelDb << refuse << QStringList{refused, offer} << true << true;
    // With the participant rows deleted, the failure text carries no database detail.
    QTest::newRow("participant row gone")
        << kPersonnelDb << "delete from JoinExam" << QStringList{failed, offer} << false << false;
    // A different failure text and a different offer are expected here.
    QTest::newRow("result recorded already")
        << kPersonnelDb << "update JoinExam set 辅助码=ID+1"
        << QStringList{QStringLiteral("交卷失败！本次考试已经有您的成绩，不能再次记录。"),
                       QStringLiteral("是否退出本次考试？\n这次的答案不会记录成绩。")}
        << true << true;
    // A changed 备注 on question 2 ends the program after one message, with no offer to answer.
    QTest::newRow("question seal broken")
        << kExamDb << "update question set 备注='0' where 编号=2"
        << QStringList{QStringLiteral("考卷已被篡改,将退出程序！")} << false << true;
}

void TestScreenTaking::submissionFaults() {
    QFETCH(QString, fault);
    QFETCH(QString, sql);
    QFETCH(QStringList, shown);
    QFETCH(bool, leave);
    QFETCH(bool, ended);

    Screen screen(Ticket());
    Click(&screen.dialog, "startButton");
    // An answer is on screen before the fault is planted, so submission has something to store.
    Choose(&screen.dialog, kSingleChoice, QStringLiteral("A"));
    QVERIFY(Exec(fault, sql));
    // Yes to the confirmation, then the row's reply to the offer; the seal row shows only one
    // message after the confirmation.
    m_seam->answers = {true, leave};
    Click(&screen.dialog, "submitButton");

    if (shown[0].contains(QLatin1String("%1"))) {
        shown[0] = shown[0].arg(QDir::current().absoluteFilePath(kPersonnelDb));
    }
    QCOMPARE(m_seam->Texts().mid(1), shown);  // after "您确定要交卷!"
    QCOMPARE(m_seam->ended, ended);
    // No fault lets a result row through.
    QCOMPARE(Count(kPersonnelDb, QStringLiteral("select count(*) from ExamScore")), 0);
    QCOMPARE(NextScreenOf(&screen.dialog).id, ScreenId::None);
    // A failure is no submission: the examinee is still in the exam and may
    // try again, or leave it without a result. A broken seal ends it.
    QCOMPARE(screen.dialog.isVisible(), !ended);
    QCOMPARE(screen.dialog.IsCountdownRunning(), !ended);
    // Leaving without a result empties the question table.
    if (leave) {
        QCOMPARE(Count(kExamDb, QStringLiteral("select count(*) from question")), 0);
    }
    // Only the trigger rows leave JoinExam untouched, so only they check that exactly one
    // participant row still has 辅助码 null.
    if (sql.contains(QStringLiteral("trigger"))) {
        // Leaving or staying, the participant row is untaken as before.
        QCOMPARE(Count(kPersonnelDb,
                       QStringLiteral("select count(*) from JoinExam where 辅助码 is null")),
                 1);
    }
}

void TestScreenTaking::reportValuesAtThePassMark_data() {
    QTest::addColumn<QString>("passMark");
    QTest::addColumn<QString>("verdict");
    // Both single-choice questions right give 4 points.
    QTest::newRow("score equal to the pass mark passes") << "4"
                                                         << "是";
    QTest::newRow("score below the pass mark fails") << "4.5"
                                                     << "否";
}

void TestScreenTaking::reportValuesAtThePassMark() {
    QFETCH(QString, passMark);
    QFETCH(QString, verdict);

    Screen screen(Ticket(QStringLiteral("30"), passMark));
    Click(&screen.dialog, "startButton");
    // Questions 1 and 2 are answered rightly through Standard, and each next stores the choice: 2
    // + 2 = 4 points.
    Choose(&screen.dialog, kSingleChoice, Standard(1));
    Click(&screen.dialog, "nextButton");
    Choose(&screen.dialog, kSingleChoice, Standard(2));
    Click(&screen.dialog, "nextButton");
    SaveForViewing(&screen.dialog, QStringLiteral("taking_answered.png"));
    Click(&screen.dialog, "submitButton");

    const ScreenRequest next = NextScreenOf(&screen.dialog);
    QCOMPARE(next.id, ScreenId::ScoreReport);
    const ReportValues values = ReportValues::FromArgs(next.args);
    QCOMPARE(values.score, 4.0);
    QCOMPARE(values.passMark, passMark.toDouble());

    // CreateScreen builds the report from the request through the registered screens; its labels
    // must hold the verdict and 4.0.
    const std::unique_ptr<QDialog> report = CreateScreen(next);
    QVERIFY(report);
    report->show();
    SaveForViewing(report.get(), verdict == QStringLiteral("是")
                                     ? QStringLiteral("report_pass.png")
                                     : QStringLiteral("report_fail.png"));
    QStringList texts;
    for (const QLabel* label : report->findChildren<QLabel*>()) {
        texts << label->text();
    }
    QVERIFY2(texts.contains(verdict), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(texts.contains(QStringLiteral("4.0")), qPrintable(texts.join(QLatin1Char('|'))));
    const CRecordset result = LastResult();
    // The stored 数字码 must equal expected::PassCode for this row's ID and the verdict.
    QCOMPARE(
        result.GetInt(QStringLiteral("数字码")),
        expected::PassCode(result.GetInt(QStringLiteral("ID")), verdict == QStringLiteral("是")));
}

void TestScreenTaking::pointsAddUpToThePassMark() {
    // Right answers of 0.7 and 0.1 points: their sum in binary falls just
    // short of 0.8, yet the report must agree with the recorded verdict.
    QVERIFY(ClearExamQuestions(*fixtures::Open(kExamDb)));
    AddSheetQuestion(kSingleChoice, QStringLiteral("A"), 0.7, QStringLiteral("A"));
    AddSheetQuestion(kSingleChoice, QStringLiteral("B"), 0.1, QStringLiteral("B"));
    Screen screen(Ticket(QStringLiteral("30"), QStringLiteral("0.8")));
    Click(&screen.dialog, "startButton");
    // Submission with no clicks: both stored answers already match their standard answers.
    Click(&screen.dialog, "submitButton");

    const ScreenRequest next = NextScreenOf(&screen.dialog);
    QCOMPARE(next.id, ScreenId::ScoreReport);
    // QCOMPARE on doubles is fuzzy, so this accepts the binary sum; the passLabel check is what
    // proves the report agrees with the recorded verdict.
    QCOMPARE(ReportValues::FromArgs(next.args).score, 0.8);
    const std::unique_ptr<QDialog> report = CreateScreen(next);
    QVERIFY(report);
    QCOMPARE(Child<QLabel>(report.get(), "passLabel")->text(), QStringLiteral("是"));
    const CRecordset result = LastResult();
    QCOMPARE(result.GetInt(QStringLiteral("数字码")),
             expected::PassCode(result.GetInt(QStringLiteral("ID")), true));
}

// Which limits are unusable is the grading's table; here one of them.
void TestScreenTaking::withoutUsableLimit() {
    // "0" is shown as given, but the countdown never starts and the remaining time reads 不限时.
    const QString timeLimit = QStringLiteral("0");

    Screen screen(Ticket(timeLimit));
    QCOMPARE(screen.Text("limitLabel"), timeLimit);
    Click(&screen.dialog, "startButton");
    QVERIFY(!screen.dialog.IsCountdownRunning());
    QCOMPARE(screen.Text("remainingLabel"), QStringLiteral("不限时"));
    // Ticks change nothing and show no message.
    for (int i = 0; i < 3; ++i) {
        screen.dialog.OnCountdownTick();
    }
    QCOMPARE(screen.Text("remainingLabel"), QStringLiteral("不限时"));
    QVERIFY(m_seam->shown.empty());

    // It ends by submission; the time used runs from the start.
    screen.now = screen.now.addSecs(75);
    Click(&screen.dialog, "submitButton");
    QCOMPARE(NextScreenOf(&screen.dialog).id, ScreenId::ScoreReport);
    QCOMPARE(LastResult().GetString(QStringLiteral("考试用时")), QStringLiteral("00h01m15s"));
}

void TestScreenTaking::pictureBesideTheQuestion() {
    const ExamTicket ticket = Ticket();
    // One file, 77.bmp, serves questions 1 and 5; question 2 names 78, which has no file.
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(QStringLiteral("QuestionMap/77.bmp"), "BMP"));
    QVERIFY(Exec(kExamDb, QStringLiteral("update question set 图片='77' where 编号 in (1, 5)")));
    QVERIFY(Exec(kExamDb, QStringLiteral("update question set 图片='78' where 编号=2")));

    Screen screen(ticket);
    Click(&screen.dialog, "startButton");
    CShowMap* viewer = screen.dialog.PictureView();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    // The viewer's path uses doubled separators relative to the working directory.
    QCOMPARE(viewer->m_strPicturePath, QStringLiteral(".//QuestionMap//77.bmp"));
    SaveForViewing(&screen.dialog, QStringLiteral("taking_picture.png"), viewer);

    // A missing file: the question without picture and a notice.
    Click(&screen.dialog, "nextButton");
    QVERIFY(!screen.dialog.PictureView());
    QCOMPARE(m_seam->shown.size(), size_t(1));
    QCOMPARE(m_seam->Last()->kind, ScriptedSeam::Kind::Timed);
    QCOMPARE(m_seam->Last()->text, QStringLiteral("找不到图片文件"));
    QCOMPARE(m_seam->Last()->title, QStringLiteral("Kelvo提示"));
    QCOMPARE(m_seam->Last()->seconds, 5);
    QCOMPARE(screen.Text("numberLabel"), QStringLiteral("2、"));

    // A question without picture closes the window of the one before.
    screen.Jump(5);
    QVERIFY(screen.dialog.PictureView());
    screen.Jump(3);
    QVERIFY(!screen.dialog.PictureView());

    // Submission closes it too, even when the examinee goes on.
    screen.Jump(1);
    QVERIFY(screen.dialog.PictureView());
    m_seam->answers = {false};
    Click(&screen.dialog, "submitButton");
    QVERIFY(!screen.dialog.PictureView());
    QVERIFY(!screen.dialog.findChild<CShowMap*>());
}

void TestScreenTaking::longExamStaysReachable() {
    // 230 questions: more than the 190 a fixed grid could hold.
    const QString subject = QStringLiteral("安全");
    // 101 + 64 + 65 = 230 questions in the bank and on the paper.
    AddBank({subject, kSingleChoice, kWorker, kEasy, 101, QString()});
    AddBank({subject, kTrueFalse, kWorker, kEasy, 64, QString()});
    AddBank({subject, kMultipleChoice, kWorker, kEasy, 65, QString()});
    AddPaper(Paper(QStringLiteral("长试卷"), kModeSingleSubject, subject,
                   Group(kWorker, kEasy, 101, 0.5), Group(kWorker, kEasy, 64, 0.5),
                   Group(kWorker, kEasy, 65, 0.5)));
    // A new examinee and exam draw this longer paper.
    Screen screen(
        EnterPaper(QStringLiteral("长考试"), QStringLiteral("长试卷"), QStringLiteral("李四")));
    QuestionGrid* grid = screen.Grid();
    QCOMPARE(grid->Count(), 230);
    QCoreApplication::processEvents();  // the scroll area shows its bar on a posted event
    // The grid must have a vertical scroll bar with room to move.
    QVERIFY(grid->verticalScrollBar()->isVisible());
    QVERIFY(grid->verticalScrollBar()->maximum() > 0);

    // Every number can be scrolled into sight, clear of the grid's edges.
    for (int number = 1; number <= 230; ++number) {
        QuestionNumberLabel* label = grid->NumberLabel(number);
        QVERIFY(label);
        grid->ensureWidgetVisible(label);
        const QRect onScreen(label->mapTo(grid->viewport(), QPoint(0, 0)), label->size());
        QVERIFY2(grid->viewport()->rect().contains(onScreen), qPrintable(QString::number(number)));
    }

    Click(&screen.dialog, "startButton");
    // Jumps across 190, to the last question and back to 1 must each show that question's own
    // stem.
    for (const int number : {190, 191, 230, 1}) {
        screen.Jump(number);
        QCOMPARE(screen.Text("numberLabel"), QString::number(number) + QStringLiteral("、"));
        ExamQuestion question;
        QVERIFY(LoadExamQuestion(*fixtures::Open(kExamDb), number, &question));
        QCOMPARE(Child<QPlainTextEdit>(&screen.dialog, "stemEdit")->toPlainText(), question.stem);
    }
    // Moving on keeps the question on screen in sight.
    screen.Jump(230);
    // From 230, prev lands on 229, which must be current and wholly inside the viewport. Next
    // twice then reaches 230 and gets the last-question notice.
    Click(&screen.dialog, "prevButton");
    QCOMPARE(screen.dialog.CurrentNumber(), 229);
    QuestionNumberLabel* current = grid->NumberLabel(229);
    QVERIFY(current->IsCurrent());
    QVERIFY(grid->viewport()->rect().contains(
        QRect(current->mapTo(grid->viewport(), QPoint(0, 0)), current->size())));
    Click(&screen.dialog, "nextButton");
    Click(&screen.dialog, "nextButton");
    QCOMPARE(m_seam->LastText(), QStringLiteral("已经是最后一题了！"));
    SaveForViewing(&screen.dialog, QStringLiteral("taking_long.png"));
}

void TestScreenTaking::longOptionTextFits() {
    const ExamTicket ticket = Ticket();
    // The text holds an ampersand, which a button would otherwise read as a mnemonic marker.
    const QString longText = QStringLiteral("在有限空间内作业前，应当先通风、再检测、后作业，") +
                             QStringLiteral("检测合格并落实监护人员 & 防护措施后方可进入，") +
                             QStringLiteral("作业期间持续监测有害气体浓度。");
    QVERIFY(Exec(kExamDb, QStringLiteral("update question set A=? where 编号=1"), {longText}));
    Screen screen(ticket);
    Click(&screen.dialog, "startButton");
    auto* option = Child<QRadioButton>(&screen.dialog, "optionARadio");
    QCOMPARE(OptionTextOf(option), longText);
    // Broken into lines that fit the button, with the ampersand shown as such.
    QVERIFY(option->text().contains(QLatin1Char('\n')));
    // The newlines and spaces that wrapping may add are removed, and the doubled && is turned back
    // into &, so only the wording must match.
    QCOMPARE(option->text()
                 .remove(QLatin1Char('\n'))
                 .replace(QStringLiteral("&&"), QStringLiteral("&"))
                 .remove(QLatin1Char(' ')),
             QString(longText).remove(QLatin1Char(' ')));
    // Measured with TextShowMnemonic, as the button draws its text; the width must stay more than
    // 16 pixels narrower than the button.
    const QSize needed = option->fontMetrics().size(Qt::TextShowMnemonic, option->text());
    QVERIFY(needed.height() <= option->height());
    QVERIFY(needed.width() < option->width() - 16);
    SaveForViewing(&screen.dialog, QStringLiteral("taking_long_option.png"));
}

void TestScreenTaking::maximisedLayout() {
    Screen screen(Ticket());
    Click(&screen.dialog, "startButton");
    QWidget* submit = Child<QWidget>(&screen.dialog, "submitButton");
    QWidget* stem = Child<QWidget>(&screen.dialog, "stemEdit");
    // Geometries at the design size of 894 by 678.
    const QRect submitDesign(714, 562, 72, 40);
    const QRect stemDesign(364, 144, 486, 94);
    QCOMPARE(submit->geometry(), submitDesign);

    screen.dialog.showMaximized();
    QCoreApplication::processEvents();
    QVERIFY(screen.dialog.isMaximized());
    // Each coordinate scales by its own factor and is rounded. At 1788 by 1356 both factors are 2,
    // and the submit button becomes 1428, 1124, 144 by 80.
    const double sx = screen.dialog.width() / 894.0;
    const double sy = screen.dialog.height() / 678.0;
    const auto scaled = [&](const QRect& r) {
        return QRect(qRound(r.x() * sx), qRound(r.y() * sy), qRound(r.width() * sx),
                     qRound(r.height() * sy));
    };
    QCOMPARE(submit->geometry(), scaled(submitDesign));
    QCOMPARE(stem->geometry(), scaled(stemDesign));
    // The options scale with the rest, within a pixel of rounding.
    QWidget* option = Child<QWidget>(&screen.dialog, "optionARadio");
    // Mapped to the dialog because the option's own geometry is relative to its parent; its
    // position may differ by 2 pixels in Manhattan length and its width by 2.
    const QRect optionOnScreen(option->mapTo(&screen.dialog, QPoint(0, 0)), option->size());
    const QRect optionDesign = scaled(QRect(380, 296, 436, 48));
    QVERIFY2((optionOnScreen.topLeft() - optionDesign.topLeft()).manhattanLength() <= 2 &&
                 qAbs(optionOnScreen.width() - optionDesign.width()) <= 2,
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(optionOnScreen.x())
                            .arg(optionOnScreen.y())
                            .arg(optionOnScreen.width())
                            .arg(optionOnScreen.height())));
    // The grid stays where it is and ends above the watermark.
    QuestionGrid* grid = screen.Grid();
    QCOMPARE(grid->pos(), QPoint(20, 60));
    // 450 is in design pixels, so the limit moves down with sy.
    QVERIFY(grid->geometry().bottom() < qRound(450 * sy));
    SaveForViewing(&screen.dialog, QStringLiteral("taking_maximised.png"));

    // Returning to normal restores each design geometry exactly, the grid's 290 by 384 at 20, 60
    // included.
    screen.dialog.showNormal();
    QCoreApplication::processEvents();
    QCOMPARE(submit->geometry(), submitDesign);
    QCOMPARE(stem->geometry(), stemDesign);
    QCOMPARE(grid->geometry(), QRect(20, 60, 290, 384));
}

QTEST_MAIN(TestScreenTaking)
#include "test_screen_taking.moc"
