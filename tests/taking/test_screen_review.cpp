// The answer review: each question with both answers, right and wrong marks
// on the grid, moving through the questions and the way back to the report.

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>

#include "data/schema.h"
#include "fixtures.h"
#include "look/look.h"
#include "look/navigation.h"
#include "look/showmap.h"
#include "records/exam_questions.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "taking/cseeachievement.h"
#include "taking/question_grid.h"
#include "taking/question_options.h"
#include "taking/taking_screens.h"
#include "widgets.h"

using namespace fixtures;

namespace {

// Pass mark 6, score 5, not passed; leaving expects these four values back unchanged in the
// request for the report.
const ReportValues kValues{6.0, 5.0, QStringLiteral("安全考试"), false};

// These helpers use Child's result without a null check, unlike LabelText in the report test.
QString Text(QWidget* root, const char* label) {
    return Child<QLabel>(root, label)->text();
}

bool Visible(QWidget* root, const char* name) {
    return Child<QWidget>(root, name)->isVisible();
}

bool Checked(QWidget* root, const char* name) {
    return Child<QAbstractButton>(root, name)->isChecked();
}

}  // namespace

// QtTest calls initTestCase once, then each slot in declared order, with init before and cleanup
// after each one.
class TestScreenReview : public QObject {
    Q_OBJECT

private slots:
    // Declared first, so it is the first test to run after initTestCase. It adds 185 questions,
    // yet opening, which runs after it, still expects a grid of five.
    void longExamMarks();
    void initTestCase();
    void init();
    void cleanup();

    void opening();
    void showsEachQuestion_data();
    void showsEachQuestion();
    void moving();
    void leaving_data();
    void leaving();

private:
    ScreenFixture m_fixture;
    // Recreated in init and dropped in cleanup, so each test starts with a seam that has shown
    // nothing; m_seam points into it.
    std::unique_ptr<ScopedScriptedSeam> m_seamSlot;
    ScriptedSeam* m_seam = nullptr;
};

// An exam of five questions, three of them answered wrongly or not at all.
void TestScreenReview::initTestCase() {
    ApplyApplicationLook();
    Scene scene;
    // Each call gives type, standard answer, points and stored answer. Questions 1 and 5 match
    // their standard, 2 stores nothing, 3 stores B against A and 4 leaves out C, which yields the
    // marks expected in opening.
    scene.more = [] {
        AddSheetQuestion(kSingleChoice, QStringLiteral("B"), 2.0, QStringLiteral("B"));
        AddSheetQuestion(kSingleChoice, QStringLiteral("C"), 2.0);
        AddSheetQuestion(kTrueFalse, QStringLiteral("A"), 1.5, QStringLiteral("B"));
        AddSheetQuestion(kMultipleChoice, QStringLiteral("ABC"), 3.0, QStringLiteral("AB"));
        AddSheetQuestion(kMultipleChoice, QStringLiteral("ABD"), 3.0, QStringLiteral("ABD"));
        // The review shows no picture even where a question has one.
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        // The picture is saved under QuestionMap in the working directory, and question 1 names it
        // through 图片 = '5'.
        QVERIFY(picture.save(QStringLiteral("QuestionMap/5.bmp"), "BMP"));
        QVERIFY(Exec(kExamDb, QStringLiteral("update question set 图片='5' where 编号=1")));
    };
    QVERIFY(m_fixture.Prepare(scene));
}

void TestScreenReview::init() {
    QVERIFY(m_fixture.Fresh());
    m_seamSlot = std::make_unique<ScopedScriptedSeam>();
    // The first * reaches the ScopedScriptedSeam and the second the seam it holds.
    m_seam = &**m_seamSlot;
}

void TestScreenReview::cleanup() {
    // The raw pointer is cleared before its owner is destroyed.
    m_seam = nullptr;
    m_seamSlot.reset();
    m_fixture.Leave();
}

void TestScreenReview::opening() {
    CSeeAchievement review(kValues);
    review.show();
    QCOMPARE(review.windowTitle(), QStringLiteral("奥凡—考试查看"));
    QCOMPARE(Text(&review, "examNameLabel"), QStringLiteral("安全考试"));
    QCOMPARE(Text(&review, "numberLabel"), QStringLiteral("1、"));

    // Five numbers, with headings in type order: single choice, true/false, multiple choice.
    QuestionGrid* grid = Child<QuestionGrid>(&review, "questionGrid");
    QCOMPARE(grid->Count(), 5);
    QCOMPARE(grid->HeadingLabel(0)->text(), QStringLiteral("一、单选题"));
    QCOMPARE(grid->HeadingLabel(1)->text(), QStringLiteral("二、判断题"));
    QCOMPARE(grid->HeadingLabel(2)->text(), QStringLiteral("三、多选题"));
    // Right only where the answer equals the standard answer exactly; an
    // unanswered question is wrong.
    const int marks[] = {kRightMarkPicture, kWrongMarkPicture, kWrongMarkPicture, kWrongMarkPicture,
                         kRightMarkPicture};
    // marks[number - 1] is the expected picture; number 2 expects kWrongMarkPicture because
    // nothing was stored for it.
    for (int number = 1; number <= 5; ++number) {
        QCOMPARE(grid->NumberLabel(number)->Mark(), marks[number - 1]);
        // A screen reader hears the number and the verdict.
        QCOMPARE(grid->NumberLabel(number)->accessibleName(),
                 QStringLiteral("第%1题 %2")
                     .arg(number)
                     .arg(marks[number - 1] == kRightMarkPicture ? QStringLiteral("正确")
                                                                 : QStringLiteral("错误")));
    }
    // The keyboard reaches a number and shows its question.
    review.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&review));
    grid->NumberLabel(4)->setFocus();
    QTest::keyClick(grid->NumberLabel(4), Qt::Key_Space);
    QCOMPARE(review.CurrentNumber(), 4);
    QTest::keyClick(grid->NumberLabel(4), Qt::Key_Tab);
    QVERIFY(grid->NumberLabel(5)->hasFocus());
    QTest::keyClick(grid->NumberLabel(5), Qt::Key_Return);
    QCOMPARE(review.CurrentNumber(), 5);
    QVERIFY(review.isVisible());
    QVERIFY(!review.findChild<CShowMap*>());
    SaveForViewing(&review, QStringLiteral("review_single.png"));

    // Enter and Escape do not close the review.
    QTest::keyClick(&review, Qt::Key_Escape);
    QTest::keyClick(&review, Qt::Key_Return);
    QVERIFY(review.isVisible());
    // No next screen is requested, so neither key acts as a way out.
    QCOMPARE(NextScreenOf(&review).id, ScreenId::None);
}

void TestScreenReview::longExamMarks() {
    // Numbers of two and three digits beside their marks.
    for (int n = 6; n <= 190; ++n) {
        // Questions 6 to 190 have standard AB, and every n divisible by 3 stores only A. So 189 is
        // wrong, and 190, with remainder 1, is right.
        AddSheetQuestion(kMultipleChoice, QStringLiteral("AB"), 1.0,
                         n % 3 ? QStringLiteral("AB") : QStringLiteral("A"));
    }
    CSeeAchievement review(kValues);
    review.show();
    QuestionGrid* grid = Child<QuestionGrid>(&review, "questionGrid");
    QCOMPARE(grid->Count(), 190);
    QCOMPARE(grid->NumberLabel(190)->accessibleName(), QStringLiteral("第190题 正确"));
    QCOMPARE(grid->NumberLabel(189)->accessibleName(), QStringLiteral("第189题 错误"));
    SaveForViewing(&review, QStringLiteral("review_long_top.png"));
    // Making 190 current scrolls the grid, so the second picture shows its end.
    grid->SetCurrent(190);
    SaveForViewing(&review, QStringLiteral("review_long_bottom.png"));
}

// shown names the option widgets expected visible and checked those expected ticked; every other
// option widget must be hidden and unticked.
void TestScreenReview::showsEachQuestion_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("numeral");
    QTest::addColumn<QString>("typeLine");
    QTest::addColumn<QString>("yours");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("checked");

    const QStringList radios{"optionARadio", "optionBRadio", "optionCRadio", "optionDRadio"};
    const QStringList boxes{"optionACheckBox", "optionBCheckBox", "optionCCheckBox",
                            "optionDCheckBox"};
    // Here the type line has no space between type and points, unlike the taking screen's.
    QTest::newRow("single choice, right") << 1 << "一、"
                                          << "单选题每题2分"
                                          << "B"
                                          << "B" << radios << QStringList{"optionBRadio"};
    // Nothing stored: yours is empty and no option is ticked, while the standard answer still
    // shows.
    QTest::newRow("single choice, unanswered") << 2 << "一、"
                                               << "单选题每题2分"
                                               << ""
                                               << "C" << radios << QStringList();
    // The stored B shows as falseRadio ticked, the standard answer stays a letter, and 1.5 points
    // print as 1.5.
    QTest::newRow("true/false, wrong")
        << 3 << "二、"
        << "判断题每题1.5分"
        << "B"
        << "A" << QStringList{"trueRadio", "falseRadio"} << QStringList{"falseRadio"};
    // Stored AB against standard ABC: only the A and B boxes are ticked.
    QTest::newRow("multiple choice, one letter short")
        << 4 << "三、"
        << "多选题每题3分"
        << "AB"
        << "ABC" << boxes << QStringList{"optionACheckBox", "optionBCheckBox"};
}

void TestScreenReview::showsEachQuestion() {
    QFETCH(int, number);
    QFETCH(QString, numeral);
    QFETCH(QString, typeLine);
    QFETCH(QString, yours);
    QFETCH(QString, standard);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, checked);

    CSeeAchievement review(kValues);
    review.show();
    QuestionGrid* grid = Child<QuestionGrid>(&review, "questionGrid");
    // Each question is reached by a mouse click on its number.
    QTest::mouseClick(grid->NumberLabel(number), Qt::LeftButton);

    QCOMPARE(Text(&review, "numberLabel"), QString::number(number) + QStringLiteral("、"));
    QCOMPARE(Text(&review, "sectionLabel"), numeral);
    QCOMPARE(Text(&review, "typeScoreLabel"), typeLine);
    QCOMPARE(Text(&review, "yourAnswerLabel"), yours);
    QCOMPARE(Text(&review, "standardAnswerLabel"), standard);
    // The stem must read 第N题 for question N.
    QCOMPARE(Child<QPlainTextEdit>(&review, "stemEdit")->toPlainText(),
             QStringLiteral("第%1题").arg(number));
    QVERIFY(grid->NumberLabel(number)->IsCurrent());

    const QStringList all{"optionARadio",    "optionBRadio",   "optionCRadio",    "optionDRadio",
                          "trueRadio",       "falseRadio",     "optionACheckBox", "optionBCheckBox",
                          "optionCCheckBox", "optionDCheckBox"};
    // All ten option widgets are checked for every row, so a widget left visible from another type
    // fails.
    for (const QString& name : all) {
        QCOMPARE(Visible(&review, qPrintable(name)), shown.contains(name));
        QCOMPARE(Checked(&review, qPrintable(name)), checked.contains(name));
    }
    // For choice questions, the third shown option must carry 丙 and the D letter label must be
    // visible. For true/false, the true letter label shows and the A one does not.
    if (shown.first().startsWith(QLatin1String("option"))) {
        QCOMPARE(OptionTextOf(Child<QAbstractButton>(&review, qPrintable(shown[2]))),
                 QStringLiteral("丙"));
        QVERIFY(Visible(&review, "optionDLetterLabel"));
    } else {
        QVERIFY(Visible(&review, "trueLetterLabel") && !Visible(&review, "optionALetterLabel"));
    }
    SaveForViewing(&review, QStringLiteral("review_%1.png").arg(number));

    // Clicking an option changes only what is on screen.
    Child<QAbstractButton>(&review, qPrintable(shown.last()))->click();
    // 答题 is read back after the click and must still equal yours.
    QCOMPARE(Read(kExamDb, QStringLiteral("select 答题 from question where 编号=%1").arg(number))
                 .GetString(QStringLiteral("答题")),
             yours);
}

void TestScreenReview::moving() {
    CSeeAchievement review(kValues);
    review.show();

    // Prev on question 1 gives a Notice, not the Timed kind the taking screen uses, and the review
    // stays on 1.
    Click(&review, "prevButton");
    QCOMPARE(m_seam->shown.size(), size_t(1));
    QCOMPARE(m_seam->Last()->kind, ScriptedSeam::Kind::Notice);
    QCOMPARE(m_seam->Last()->text, QStringLiteral("已经是第1题了！"));
    QCOMPARE(m_seam->Last()->title, QStringLiteral("Kelvo提示"));
    QCOMPARE(review.CurrentNumber(), 1);

    // Four clicks reach 5 with no new message; a fifth gives the second notice and stays on 5.
    for (int number = 2; number <= 5; ++number) {
        Click(&review, "nextButton");
        QCOMPARE(Text(&review, "numberLabel"), QString::number(number) + QStringLiteral("、"));
    }
    QCOMPARE(m_seam->shown.size(), size_t(1));
    Click(&review, "nextButton");
    QCOMPARE(m_seam->shown.size(), size_t(2));
    QCOMPARE(m_seam->Last()->kind, ScriptedSeam::Kind::Notice);
    QCOMPARE(m_seam->Last()->text, QStringLiteral("已经是最后一题了！"));
    QCOMPARE(review.CurrentNumber(), 5);
    SaveForViewing(&review, QStringLiteral("review_multi_right.png"));

    Click(&review, "prevButton");
    QCOMPARE(Text(&review, "numberLabel"), QStringLiteral("4、"));
}

void TestScreenReview::leaving_data() {
    QTest::addColumn<bool>("byCloseBox");
    QTest::newRow("返回") << false;
    QTest::newRow("close box") << true;
}

void TestScreenReview::leaving() {
    QFETCH(bool, byCloseBox);

    // Either way the review hides itself and asks for the score report with kValues.
    CSeeAchievement review(kValues);
    review.show();
    if (byCloseBox) {
        review.close();
    } else {
        Click(&review, "backButton");
    }
    QVERIFY(!review.isVisible());
    const ScreenRequest next = NextScreenOf(&review);
    QCOMPARE(next.id, ScreenId::ScoreReport);
    const ReportValues values = ReportValues::FromArgs(next.args);
    QCOMPARE(values.passMark, kValues.passMark);
    QCOMPARE(values.score, kValues.score);
    QCOMPARE(values.examName, kValues.examName);
    QCOMPARE(values.passed, kValues.passed);
    // The review empties nothing; the report does that when it is left.
    QCOMPARE(CountExamQuestions(*fixtures::Open(kExamDb)).value_or(TypeCounts()).Total(), 5);
    // Leaving the review does not end the program.
    QVERIFY(!m_seam->ended);
}

QTEST_MAIN(TestScreenReview)
#include "test_screen_review.moc"
