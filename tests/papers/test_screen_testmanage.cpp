// The paper-management screen driven as a user would: the list, the right
// click menu with details and deletion, the ways out, and the console's
// button that leads here.

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "app/admin.h"
#include "app/app_screens.h"
#include "data/schema.h"
#include "fixtures.h"
#include "keyboard.h"
#include "look/navigation.h"
#include "papers/ctestmanage.h"
#include "papers/cwordpaper.h"
#include "records/paper_rows.h"
#include "records/vocabulary.h"
#include "screen_driver.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "widgets.h"

Q_DECLARE_METATYPE(ScreenId)

using namespace fixtures;

namespace {

// Category text used by every group AddPapers builds; the detail texts that details() expects
// spell it out again as 职工.
const QString kWorker = QStringLiteral("职工");

// Finds the paper table by object name. Every test here reaches the list through this helper, so a
// renamed widget needs changing in one place only.
QTableWidget* List(QWidget* screen) {
    return Child<QTableWidget>(screen, "paperTable");
}

// Collects the text of every column in one row and puts an empty string where a cell has no item.
// A row therefore compares against a QStringList of columnCount entries, which is ten on this
// screen.
QStringList RowTexts(QTableWidget* list, int row) {
    QStringList cells;
    for (int column = 0; column < list->columnCount(); ++column) {
        const QTableWidgetItem* item = list->item(row, column);
        cells << (item ? item->text() : QString());
    }
    return cells;
}

// A right click on a list row (or below the rows for -1).
void RightClick(QWidget* screen, int row) {
    QTableWidget* list = List(screen);
    // Column 1 is aimed at because it holds the paper name. For -1 the point lies 5 pixels above
    // the viewport's bottom edge, which is below the last row only while the four rows don't fill
    // the view.
    const QPoint at = row >= 0 ? list->visualRect(list->model()->index(row, 1)).center()
                               : QPoint(20, list->viewport()->height() - 5);
    // The event is sent to the viewport with the point in viewport coordinates, the way a mouse
    // right click reaches an item view. The global position is derived from that same point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
}

// Searches every descendant of the screen for an action with this object name. When none exists,
// the failure is recorded with the name as its message.
QAction* MenuAction(QWidget* screen, const char* name) {
    auto* action = screen->findChild<QAction*>(QLatin1String(name));
    if (!action) {
        QTest::qFail(name, __FILE__, __LINE__);
    }
    return action;
}

// Triggers the action directly instead of clicking inside the popup. It then hides the paperMenu
// popup if one exists, so a menu opened by RightClick doesn't stay open into the next step. A
// failing QVERIFY returns only from this helper.
void ChooseFromMenu(QWidget* screen, const char* action) {
    QAction* item = MenuAction(screen, action);
    QVERIFY(item->isEnabled());
    item->trigger();
    if (auto* menu = screen->findChild<QMenu*>(QStringLiteral("paperMenu"))) {
        menu->hide();
    }
}

// Returns the marker <missing> when no label has that name, so a failed comparison names the
// absent label instead of dereferencing null.
QString LabelText(QWidget* screen, const char* name) {
    auto* label = Child<QLabel>(screen, name);
    return label ? label->text() : QStringLiteral("<missing>");
}

// False both for a missing widget and for a hidden one. isVisible is true only when every ancestor
// is shown as well, which is why each test shows the screen first.
bool Shown(QWidget* screen, const char* name) {
    auto* widget = Child<QWidget>(screen, name);
    return widget && widget->isVisible();
}

// Adds extra scene data, run once by Prepare. It writes three papers through AddPaper's default
// target. It also writes one multi-subject paper as two sections, one per subject, into
// kSectionTable, followed by its summary row. The list then opens with four rows, the combined
// paper last.
void AddPapers() {
    // The first paper mixes two categories: 3 medium and 5 easy for workers plus 2 easy for
    // students. That gives the 10 and the 20 that listOnOpening reads on row 0 when the score is 2
    // each.
    const std::vector<RuleEntry> rules{{kWorker, {{kMedium, 3}, {kEasy, 5}}},
                                       {QStringLiteral("学生"), {{kEasy, 2}}}};
    AddPaper(Paper(QStringLiteral("单科卷"), kModeSingleSubject, QStringLiteral("安全"),
                   MakePaperGroup(rules, 2), {}, {}));
    // One group per question type: 2 easy worker questions at 1.0, 4 at 1.5 and 1 at 3.0. These
    // are exactly the three texts that details() expects for row 1.
    AddPaper(Paper(QStringLiteral("全科卷"), kModeAllSubjects, kNoSubject,
                   Group(kWorker, kEasy, 2, 1), Group(kWorker, kEasy, 4, 1.5),
                   Group(kWorker, kEasy, 1, 3)));
    AddPaper(Paper(QStringLiteral("卷三"), kModeSingleSubject, QStringLiteral("安全"),
                   Group(kWorker, kEasy, 1, 1), {}, {}));
    // The same paper name is written once per subject, both times into kSectionTable. Two sections
    // of 1 question at 2 each give the "2" and "4" of row 3.
    for (const QString& subject : {QStringLiteral("安全"), QStringLiteral("消防")}) {
        AddPaper(Paper(QStringLiteral("综合卷"), kModeMultiSubject, subject,
                       Group(kWorker, kEasy, 1, 2), {}, {}),
                 kSectionTable);
    }
    // The summary row is dated TestNow(), while the row 0 that listOnOpening checks reads three
    // days earlier. A result of zero or less fails the whole scene.
    auto conn = Open(kQuestionsDb);
    QVERIFY(AppendMultiSubjectSummary(*conn, QStringLiteral("综合卷"), PaperTimeText(TestNow())) >
            0);
}

}  // namespace

// Each slot builds its own CTestManage. init gives every test fresh data and a new scripted seam,
// so recorded messages and the exit state never carry over between tests.
class TestScreenTestManage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listOnOpening();
    void details();
    void menuGreyedOffTheRows();
    void deleteThroughTheMenu();
    void waysOut();
    void exportOpensThePrintedPaper();
    void consoleButtonLeadsHere();
    void keyboardAndNames();
    void screenshot();

private:
    // Dereferences twice: once through the unique_ptr, then through ScopedScriptedSeam's
    // operator*. It is usable only between init and cleanup.
    ScriptedSeam& seam() { return **m_seam; }
    ScreenFixture m_fixture;
    std::unique_ptr<ScopedScriptedSeam> m_seam;
};

// Runs once and builds the data with AddPapers included. The other tests expect all four rows
// after deleteThroughTheMenu, so Fresh has to bring that data back before each test.
void TestScreenTestManage::initTestCase() {
    Scene scene;
    scene.more = &AddPapers;
    QVERIFY(m_fixture.Prepare(scene));
}

void TestScreenTestManage::init() {
    QVERIFY(m_fixture.Fresh());
    m_seam = std::make_unique<ScopedScriptedSeam>();
}

void TestScreenTestManage::cleanup() {
    // Tears down in the reverse order of init: the seam first, then the fixture.
    m_seam.reset();
    m_fixture.Leave();
}

void TestScreenTestManage::listOnOpening() {
    CTestManage screen;
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral("奥凡—试卷管理"));
    QTableWidget* list = List(&screen);
    // The table has ten columns, the last headed with the creation time, and the name column is
    // 110 pixels wide.
    QCOMPARE(list->columnCount(), 10);
    QCOMPARE(list->horizontalHeaderItem(9)->text(), QStringLiteral("创建时间"));
    QCOMPARE(list->columnWidth(1), 110);
    QCOMPARE(list->rowCount(), 4);
    const QString created = PaperTimeText(TestNow().addDays(-3));
    // Row 0 is the single-subject paper, numbered 1. Row 3 is the combined multi-subject paper,
    // dated now by its summary row.
    QCOMPARE(RowTexts(list, 0),
             (QStringList{"1", "单科卷", "10", "20", "0", "0", "0", "0", "20.0", created}));
    QCOMPARE(RowTexts(list, 3), (QStringList{"4", "综合卷", "2", "4", "0", "0", "0", "0", "4.0",
                                             PaperTimeText(TestNow())}));
    // Until details are requested, the three caption labels and the clear button stay hidden.
    for (const char* hidden :
         {"singleCaptionLabel", "judgeCaptionLabel", "multiCaptionLabel", "clearDetailsButton"}) {
        QVERIFY2(!Shown(&screen, hidden), hidden);
    }
    QVERIFY(Child<QPushButton>(&screen, "exportButton")->isEnabled());
}

// The details of every kind of paper have their own table; here the labels
// are shown to take the texts of the paper whose row was clicked.
void TestScreenTestManage::details() {
    const int row = 1;  // the all-subjects paper: every type on it
    const QStringList texts{QStringLiteral("每题1.0分。职工:简单=2;"),
                            QStringLiteral("每题1.5分。职工:简单=4;"),
                            QStringLiteral("每题3.0分。职工:简单=1;")};
    CTestManage screen;
    screen.show();
    // The details action acts on the right-clicked row, so no left click is needed to select it
    // first.
    RightClick(&screen, row);
    ChooseFromMenu(&screen, "paperDetailsAction");
    QCOMPARE((QStringList{LabelText(&screen, "singleDetailLabel"),
                          LabelText(&screen, "judgeDetailLabel"),
                          LabelText(&screen, "multiDetailLabel")}),
             texts);
    for (const char* shown :
         {"singleCaptionLabel", "judgeCaptionLabel", "multiCaptionLabel", "clearDetailsButton"}) {
        QVERIFY2(Shown(&screen, shown), shown);
    }
    // A screen reader reads what the labels show.
    for (const char* detail : {"singleDetailLabel", "judgeDetailLabel", "multiDetailLabel"}) {
        const QString text = LabelText(&screen, detail);
        QAccessibleInterface* readable =
            QAccessible::queryAccessibleInterface(Child<QLabel>(&screen, detail));
        QVERIFY(readable);
        // The label text may appear in either the accessible name or the description, but the name
        // must not be empty in any case.
        QVERIFY2(readable->text(QAccessible::Name).contains(text) ||
                     readable->text(QAccessible::Description).contains(text),
                 detail);
        QVERIFY(!readable->text(QAccessible::Name).isEmpty());
    }
    // Clearing empties the detail labels and hides the captions and the button again.
    Click(&screen, "clearDetailsButton");
    QCOMPARE(LabelText(&screen, "singleDetailLabel"), QString());
    QVERIFY(!Shown(&screen, "judgeCaptionLabel"));
    QVERIFY(!Shown(&screen, "clearDetailsButton"));
}

void TestScreenTestManage::menuGreyedOffTheRows() {
    CTestManage screen;
    screen.show();
    // Below the rows, both row actions are greyed out. A right click on row 2 then enables them
    // and also selects that row, so the menu and the selection agree.
    RightClick(&screen, -1);
    QVERIFY(!MenuAction(&screen, "paperDetailsAction")->isEnabled());
    QVERIFY(!MenuAction(&screen, "deletePaperAction")->isEnabled());
    RightClick(&screen, 2);
    QVERIFY(MenuAction(&screen, "deletePaperAction")->isEnabled());
    QCOMPARE(List(&screen)->selectedItems().first()->row(), 2);
    // No action was triggered here, so the popup has to be hidden by hand.
    screen.findChild<QMenu*>(QStringLiteral("paperMenu"))->hide();
}

void TestScreenTestManage::deleteThroughTheMenu() {
    CTestManage screen;
    screen.show();
    RightClick(&screen, 1);
    ChooseFromMenu(&screen, "deletePaperAction");
    QVERIFY(seam().Texts().isEmpty());  // no confirmation
    QTableWidget* list = List(&screen);
    // With row 1 gone, the list is renumbered. 卷三, formerly number 3, now shows 2 in row 1, and
    // the combined paper shows 3 in row 2.
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(RowTexts(list, 1).mid(0, 2), (QStringList{"2", "卷三"}));
    QCOMPARE(RowTexts(list, 2).mid(0, 2), (QStringList{"3", "综合卷"}));

    // The multi-subject paper goes with its sections.
    RightClick(&screen, 2);
    ChooseFromMenu(&screen, "deletePaperAction");
    QCOMPARE(list->rowCount(), 2);
    // Deleting the combined paper removes both of its sections, so testpaper is left empty.
    // exampaper's highest number is then 2, one for each paper left.
    QCOMPARE(Count(kQuestionsDb, "select count(*) from testpaper"), qint64(0));
    QCOMPARE(Count(kQuestionsDb, "select max(编号) from exampaper"), qint64(2));
}

// Each button gets its own screen because leaving ends that screen. Compose and back name the next
// screen, while exit ends the application with code 0.
void TestScreenTestManage::waysOut() {
    {
        CTestManage screen;
        screen.show();
        Click(&screen, "composeButton");
        QCOMPARE(NextScreenOf(&screen).id, ScreenId::PaperComposition);
    }
    {
        CTestManage screen;
        screen.show();
        Click(&screen, "backButton");
        QCOMPARE(NextScreenOf(&screen).id, ScreenId::Admin);
    }
    CTestManage screen;
    screen.show();
    Click(&screen, "exitButton");
    QVERIFY(seam().ended);
    QCOMPARE(seam().exitCode, 0);
}

void TestScreenTestManage::exportOpensThePrintedPaper() {
    CTestManage screen;
    screen.show();
    {
        // No paper selected: said, and no dialog comes up.
        const ScreenDriver driver({});
        Click(&screen, "exportButton");
        QCOMPARE(seam().Texts(), QStringList{QStringLiteral("请左键点击选择试卷！")});
        QCOMPARE(seam().Last()->title, QStringLiteral("Kelvo提示"));
    }
    // Clears the recorded message so the later empty-texts check sees only what the export with a
    // selection produces.
    seam().Clear();
    // Selects row 2 in code, the way a left click would.
    List(&screen)->selectRow(2);
    QString shownPaper;
    QWidget* shownOver = nullptr;
    bool printedPaper = false;
    // The single step records what the raised dialog shows and which widget it is parented to,
    // then rejects the dialog so the button's click returns.
    const ScreenDriver driver({[&](QDialog* dialog) {
        printedPaper = qobject_cast<CWordPaper*>(dialog) != nullptr;
        shownPaper = Child<QLabel>(dialog, "paperNameLabel")->text();
        shownOver = dialog->parentWidget();
        dialog->reject();
    }});
    Click(&screen, "exportButton");
    QCOMPARE(driver.StepsDone(), size_t(1));
    QVERIFY(printedPaper);
    QCOMPARE(shownPaper, QStringLiteral("试卷：") + RowTexts(List(&screen), 2).at(1));
    QCOMPARE(shownOver, &screen);
    // The row gave up its selection.
    QVERIFY(List(&screen)->selectedItems().isEmpty());
    QVERIFY(seam().Texts().isEmpty());
}

void TestScreenTestManage::consoleButtonLeadsHere() {
    // The screen registry must be filled before CreateScreen can build the screen that the console
    // names.
    RegisterAllScreens();
    CAdmin console;
    console.show();
    auto* button = Child<QPushButton>(&console, "paperManagementButton");
    QVERIFY(button->isEnabled());
    Click(&console, "paperManagementButton");
    QCOMPARE(NextScreenOf(&console).id, ScreenId::PaperManagement);
    // Building the named screen shows that the id really leads to CTestManage, not just that the
    // console emits it.
    const std::unique_ptr<QDialog> next = CreateScreen(NextScreenOf(&console));
    QVERIFY(qobject_cast<CTestManage*>(next.get()));
}

void TestScreenTestManage::keyboardAndNames() {
    CTestManage screen;
    screen.show();
    int controls = 0;
    // Tab leaves the paper list for the buttons after it, however many papers
    // it holds.
    QCOMPARE(KeyboardGaps(&screen, &controls).join(QStringLiteral(", ")), QString());
    // Six is a lower bound, not an exact count of the controls.
    QVERIFY(controls >= 6);
    // The menu key opens the menu on the current row.
    QTableWidget* list = List(&screen);
    list->setFocus();
    list->setCurrentCell(3, 1);
    // The event carries the Keyboard reason, so the current cell, row 3 (the combined paper),
    // chooses the row rather than the point (5, 5). That paper's details read 2 subjects and 2
    // questions.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            list->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list, &event);
    ChooseFromMenu(&screen, "paperDetailsAction");
    QCOMPARE(LabelText(&screen, "singleDetailLabel"),
             QStringLiteral("每题2.0分。单选题包含2个科目,2个题目"));
    // The screen must fit a 1366 by 768 display with 60 pixels of height to spare.
    QVERIFY(screen.width() <= 1366 && screen.height() <= 768 - 60);
}

void TestScreenTestManage::screenshot() {
    CTestManage screen;
    screen.show();
    // The screenshot is taken with the details of row 1 showing, so every caption is visible.
    RightClick(&screen, 1);
    ChooseFromMenu(&screen, "paperDetailsAction");
    SaveForViewing(&screen, QStringLiteral("testmanage_details.png"));
}

QTEST_MAIN(TestScreenTestManage)
#include "test_screen_testmanage.moc"
