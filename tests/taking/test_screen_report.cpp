// The score report: the verdict, the way to the review, and every other way
// out emptying the exam's question table and ending the program.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "data/schema.h"
#include "fixtures.h"
#include "look/look.h"
#include "look/navigation.h"
#include "records/exam_questions.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "taking/creport.h"
#include "widgets.h"

using namespace fixtures;

namespace {

// Most verdict rows use this name, and verdict expects only this name to appear whole; any other
// name must be cut.
const QString kExamName = QStringLiteral("安全生产知识考试");

// Returns "<missing>" instead of dereferencing null when no QLabel has that object name, so a
// renamed label fails the comparison with a readable value.
QString LabelText(QWidget* root, const char* name) {
    auto* label = Child<QLabel>(root, name);
    return label ? label->text() : QStringLiteral("<missing>");
}

// Counts the rows of the exam's question table; the tests compare it with 3 after AddSheet and
// with 0 once the report has been left.
qint64 SheetRows() {
    return Count(kExamDb, QStringLiteral("select count(*) from question"));
}

// One question of each type, so SheetRows reads 3 before any way out is taken.
void AddSheet() {
    AddSheetQuestion(kSingleChoice, QStringLiteral("A"), 2.0, QStringLiteral("A"));
    AddSheetQuestion(kTrueFalse, QStringLiteral("B"), 1.0);
    AddSheetQuestion(kMultipleChoice, QStringLiteral("ABC"), 3.0, QStringLiteral("AB"));
}

}  // namespace

class TestScreenReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void verdict_data();
    void verdict();
    void viewExamLeadsToTheReview();
    void everyOtherWayOutEndsTheProgram_data();
    void everyOtherWayOutEndsTheProgram();

private:
    ScreenFixture m_fixture;
};

// The factory lets RunScreenLoop build a CReport from the arguments of a ScoreReport request;
// Prepare runs once for the whole class, with a default Scene.
void TestScreenReport::initTestCase() {
    ApplyApplicationLook();
    RegisterScreen(ScreenId::ScoreReport, [](const QVariantMap& args) {
        return std::make_unique<CReport>(ReportValues::FromArgs(args));
    });
    QVERIFY(m_fixture.Prepare(Scene()));
}

void TestScreenReport::init() {
    QVERIFY(m_fixture.Fresh());
}

void TestScreenReport::cleanup() {
    m_fixture.Leave();
}

void TestScreenReport::verdict_data() {
    QTest::addColumn<double>("passMark");
    QTest::addColumn<double>("score");
    QTest::addColumn<QString>("scoreText");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("examName");
    // Each row hands passed to CReport as it is, so the shown 是/否 and message follow that column
    // rather than any comparison of score with pass mark.
    QTest::newRow("equal to the pass mark passes") << 60.0 << 60.0 << "60.0" << true << kExamName;
    QTest::newRow("half a point below fails") << 60.0 << 59.5 << "59.5" << false << kExamName;
    QTest::newRow("full marks") << 60.0 << 100.0 << "100.0" << true << kExamName;
    QTest::newRow("nothing right") << 6.0 << 0.0 << "0.0" << false << kExamName;
    // The report shows grading's decision and never judges again: a sum of
    // points a rounding error below the mark passed there, and passes here.
    QTest::newRow("grading's decision stands") << 6.0 << 5.999999999 << "6.0" << true << kExamName;
    // A name wider than the card is cut, and stays whole in the tooltip.
    QTest::newRow("long exam name")
        << 60.0 << 88.0 << "88.0" << true
        << QStringLiteral("二〇三〇年度全体职工安全生产与消防知识年度综合考核考试");
}

// The labels are read before show(), but the cut of the exam name is checked only after the window
// is exposed, since it depends on the label's laid-out width.
void TestScreenReport::verdict() {
    QFETCH(double, passMark);
    QFETCH(double, score);
    QFETCH(QString, scoreText);
    QFETCH(bool, passed);
    QFETCH(QString, examName);
    ScopedScriptedSeam seam;
    CReport report({passMark, score, examName, passed});
    QCOMPARE(report.windowTitle(), QStringLiteral("奥凡—成绩报告"));
    QCOMPARE(LabelText(&report, "scoreLabel"), scoreText);
    QCOMPARE(LabelText(&report, "passLabel"), passed ? QStringLiteral("是") : QStringLiteral("否"));
    QCOMPARE(LabelText(&report, "messageLabel"), passed
                                                     ? QStringLiteral("恭喜您,顺利通过了考试！")
                                                     : QStringLiteral("请继续努力,加油！加油！！"));
    auto* title = Child<QLabel>(&report, "examNameLabel");
    QCOMPARE(title->toolTip(), examName);
    report.show();
    QVERIFY(QTest::qWaitForWindowExposed(&report));
    // The usual name must appear whole; the long one must end in an ellipsis, and its drawn width
    // must fit the label's contents rect.
    if (examName == kExamName) {
        QCOMPARE(title->text(), examName);
    } else {
        QVERIFY(title->text().endsWith(QChar(0x2026)));
        QVERIFY(QFontMetrics(title->font()).horizontalAdvance(title->text()) <=
                title->contentsRect().width());
    }
    // The title must end more than 20 pixels short of the report's right edge.
    QVERIFY(title->geometry().right() < report.width() - 20);
    // No message went through the seam while the report was built and shown.
    QVERIFY(seam->shown.empty());

    // A row passing at 60 saves "report-pass-60.0.png".
    SaveForViewing(&report,
                   QStringLiteral("report-%1-%2.png")
                       .arg(passed ? QStringLiteral("pass") : QStringLiteral("fail"), scoreText));
}

// The view button must hand on all four values unchanged and leave the three question rows in
// place for the review.
void TestScreenReport::viewExamLeadsToTheReview() {
    ScopedScriptedSeam seam;
    AddSheet();
    CReport report({60.0, 72.5, kExamName, true});
    Click(&report, "viewButton");
    const ScreenRequest next = NextScreenOf(&report);
    QCOMPARE(next.id, ScreenId::AnswerReview);
    const ReportValues values = ReportValues::FromArgs(next.args);
    QCOMPARE(values.passMark, 60.0);
    QCOMPARE(values.score, 72.5);
    QCOMPARE(values.examName, kExamName);
    QVERIFY(values.passed);
    QCOMPARE(SheetRows(), qint64(3));
    QVERIFY(!seam->ended);
    QVERIFY(seam->shown.empty());
}

void TestScreenReport::everyOtherWayOutEndsTheProgram_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("退出") << QStringLiteral("exit");
    QTest::newRow("close box") << QStringLiteral("close");
    QTest::newRow("Esc") << QStringLiteral("escape");
    // Enter ends the report even while "查看考试" has the focus.
    QTest::newRow("Enter") << QStringLiteral("enter");
}

// The report runs inside the real screen loop, so the zero-delay timer fires once the loop waits
// on the modal report; if no modal dialog is active then, acted stays false and the test fails.
void TestScreenReport::everyOtherWayOutEndsTheProgram() {
    QFETCH(QString, way);
    ScopedScriptedSeam seam;
    AddSheet();
    QCOMPARE(SheetRows(), qint64(3));

    bool acted = false;
    QTimer::singleShot(0, this, [&] {
        auto* report = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!report) {
            return;
        }
        acted = true;
        // Should the way fail, the report still ends so the test cannot hang.
        QTimer::singleShot(3000, report, [report] { report->done(QDialog::Rejected); });
        if (way == QLatin1String("exit")) {
            Click(report, "exitButton");
        } else if (way == QLatin1String("close")) {
            report->close();
        } else {
            // Both keys are sent with the view button focused, so Enter must end the report rather
            // than press that button.
            auto* view = Child<QPushButton>(report, "viewButton");
            view->setFocus();
            QTest::keyClick(view, way == QLatin1String("escape") ? Qt::Key_Escape : Qt::Key_Return);
        }
    });
    // The score of 59 is below the mark of 60; the loop's return value must be 1.
    QCOMPARE(RunScreenLoop({ScreenId::ScoreReport, ReportValues{60, 59, kExamName}.ToArgs()}), 1);
    QVERIFY(acted);
    QVERIFY(seam->ended);
    QCOMPARE(seam->exitCode, 0);
    // Three rows before the way out and none after, with the program ended and exit code 0.
    QCOMPARE(SheetRows(), qint64(0));
    QVERIFY(seam->shown.empty());
}

QTEST_MAIN(TestScreenReport)
#include "test_screen_report.moc"
