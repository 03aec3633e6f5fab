// The exam-administrator console, driven through its widgets.

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "data/schema.h"
#include "data/settings_file.h"
#include "exam_scene.h"
#include "exams/cexammanager.h"
#include "exams/exams_screens.h"
#include "fixtures.h"
#include "keyboard.h"
#include "look/look.h"
#include "look/navigation.h"
#include "scoped_clock.h"
#include "screen_fixture.h"
#include "screen_import.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "temp_installation.h"
#include "widgets.h"

using namespace fixtures;
using namespace scene;

namespace {

// Finds the console's examinee list by its object name; every check on what the screen lists goes
// through this table view.
QTableView* List(QWidget* screen) {
    return Child<QTableView>(screen, "examineeTable");
}

// Double-clicks at the centre of the row's cell in column 1, in viewport coordinates as visualRect
// gives them, so the event reaches the view the same way a user's double-click would.
void DoubleClickRow(QTableView* list, int row) {
    const QRect cell = list->visualRect(list->model()->index(row, 1));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

// Reads the register straight from the personnel database rather than from the console, as "number
// name" strings in ID order, so a test can compare it before and after an action and see exactly
// which examinees the screen added, removed or renumbered.
QStringList Register() {
    QStringList rows;
    const CRecordset rs =
        Read(kPersonnelDb, QStringLiteral("select 编号, 姓名 from examinee order by ID"));
    // One string per record; an empty table gives an empty list, which deleteAll compares against.
    for (int r = 0; r < rs.GetRecordCount(); ++r) {
        rows << rs.At(r, 0).toString() + QLatin1Char(' ') + rs.At(r, 1).toString();
    }
    return rows;
}

}  // namespace

// Drives a real CExamManager through its widgets in every test; a scripted seam records the
// messages the screen would show, and the register is read back from the database to check what
// each action stored.
class TestScreenManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchFillsTheList_data();
    void searchFillsTheList();
    void jobsFollowTheDepartment();
    void addingShowsItsMessage_data();
    void addingShowsItsMessage();
    void doubleClickDeletesAndKeepsTheListInStep();
    void doubleClickOnEmptySpaceDoesNothing();
    void showAllAndClearList();
    void deleteAll();
    void importEmptiesTheList();
    void templateOpensTheSpreadsheet();
    void waysOut();
    void enterAndEscapeChangeNothing();
    void busyRegisterLooksRight();

private:
    // Shared by all test functions: prepared once with the register scene, made fresh before each
    // test and left after it. Every test therefore starts from the same register, which the tests
    // expect to list five examinees numbered 1 to 5.
    ScreenFixture m_fixture;
};

// The look and the screen registry are set up before the fixture prepares its scene; if Prepare
// fails, QtTest runs none of the test functions.
void TestScreenManager::initTestCase() {
    ApplyApplicationLook();
    RegisterExamScreens();
    QVERIFY(m_fixture.Prepare(Scene::Register()));
}

void TestScreenManager::init() {
    // Restores the register before each test, so deletions, additions and imports in one test
    // cannot change what the next one sees.
    QVERIFY(m_fixture.Fresh());
}

void TestScreenManager::cleanup() {
    m_fixture.Leave();
}

// The register's own tests hold the filters' table; here each field is shown
// to reach its filter.
void TestScreenManager::searchFillsTheList_data() {
    // "numbers" holds the expected column-0 texts of the list after the search, in the order
    // listed.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QStringList>("numbers");
    // Two examinees share this name, so the search lists both of their numbers, 1 and 3.
    QTest::newRow("name") << "李明"
                          << ""
                          << "" << QStringList{"1", "3"};
    QTest::newRow("department") << "" << kAcademic << "" << QStringList{"1", "2", "5"};
    QTest::newRow("department and job") << "" << kAcademic << kClerk << QStringList{"1", "5"};
    // A search that matches nobody gives an empty list and, as the check on the seam shows, no
    // message; only an empty query gets the reminder.
    QTest::newRow("nobody") << "赵六" << kIt << "" << QStringList{};
}

void TestScreenManager::searchFillsTheList() {
    QFETCH(QString, name);
    QFETCH(QString, department);
    QFETCH(QString, job);
    QFETCH(QStringList, numbers);
    // From here on the screen's messages are recorded by the seam, which the checks below read.
    ScopedScriptedSeam seam;
    CExamManager screen;
    screen.show();
    Child<QLineEdit>(&screen, "searchNameEdit")->setText(name);
    Choose(&screen, "searchDepartmentComboBox", department);
    Choose(&screen, "searchJobComboBox", job);
    Click(&screen, "searchButton");
    QCOMPARE(ColumnTexts(List(&screen), 0), numbers);
    QVERIFY(seam->shown.empty());

    // Nothing to search for: the list empties and the reminder shows.
    Click(&screen, "clearSearchButton");
    QVERIFY(Child<QLineEdit>(&screen, "searchNameEdit")->text().isEmpty());
    // Clearing also empties the job box, because its jobs are filled from the chosen department.
    QCOMPARE(Child<QComboBox>(&screen, "searchJobComboBox")->count(), 0);
    Click(&screen, "searchButton");
    QCOMPARE(ListRowCount(List(&screen)), 0);
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("查询条件不能为空！")});
    QCOMPARE(seam->Last()->title, kReminderTitle);
}

// The job box of the add form is filled from the department chosen beside it.
void TestScreenManager::jobsFollowTheDepartment() {
    CExamManager screen;
    auto* jobs = Child<QComboBox>(&screen, "addJobComboBox");
    QCOMPARE(jobs->count(), 0);
    Choose(&screen, "addDepartmentComboBox", kIt);
    QCOMPARE(jobs->count(), 2);
    QCOMPARE(jobs->itemText(0), kEngineer);
    QCOMPARE(jobs->itemText(1), kTechnician);
    // No job is preselected after a department is chosen, so the user has to pick one.
    QCOMPARE(jobs->currentIndex(), -1);
    Choose(&screen, "addDepartmentComboBox", kAcademic);
    // Choosing a second department replaces the jobs rather than adding to them: two jobs, not
    // four.
    QCOMPARE(jobs->count(), 2);
    Click(&screen, "clearAddButton");
    QCOMPARE(jobs->count(), 0);
    QCOMPARE(Child<QComboBox>(&screen, "addDepartmentComboBox")->currentIndex(), -1);
}

// One row per message: the register's own tests hold the rules.
void TestScreenManager::addingShowsItsMessage_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // "added" is the register entry the add is expected to create, or empty when nothing may be
    // stored.
    QTest::addColumn<QString>("added");
    // The new examinee gets number 6, following the five already in the register.
    QTest::newRow("new") << "赵六" << kIt << kEngineer << "添加成功!" << kNoticeTitle << "6 赵六";
    QTest::newRow("already there")
        << "张伟" << kIt << kEngineer << "考生已存在，不能重复添加！" << kNoticeTitle << "";
    // With both a ';' in the name and an empty job, the ';' message is the one shown, so the name
    // is checked before the empty fields.
    QTest::newRow("';' before the empty job") << "赵;六" << kIt << ""
                                              << "考生姓名中不能含有';'！" << kNoticeTitle << "";
    // This message carries the reminder title, unlike the others, which carry the notice title.
    QTest::newRow("no job") << "赵六" << kIt << ""
                            << "添加数据不能有空格！" << kReminderTitle << "";
}

void TestScreenManager::addingShowsItsMessage() {
    QFETCH(QString, name);
    QFETCH(QString, department);
    QFETCH(QString, job);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, added);
    // Taken before the screen exists, so that any difference afterwards comes from the add alone.
    const QStringList before = Register();
    ScopedScriptedSeam seam;
    CExamManager screen;
    screen.show();
    // Listing everyone first lets the last check show that adding leaves the list as it was.
    Click(&screen, "showAllButton");
    Choose(&screen, "addDepartmentComboBox", department);
    Choose(&screen, "addJobComboBox", job);
    Child<QLineEdit>(&screen, "addNameEdit")->setText(name);
    Click(&screen, "addButton");
    QCOMPARE(seam->Texts(), QStringList{message});
    QCOMPARE(seam->Last()->title, title);
    // The register grows by exactly the expected entry, or not at all.
    QCOMPARE(Register(), added.isEmpty() ? before : before + QStringList{added});
    // Adding does not refill the list.
    QCOMPARE(ListRowCount(List(&screen)), before.size());
}

void TestScreenManager::doubleClickDeletesAndKeepsTheListInStep() {
    ScopedScriptedSeam seam;
    CExamManager screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    Click(&screen, "showAllButton");
    QTableView* list = List(&screen);
    // All five examinees are listed in register order before anything is deleted.
    QCOMPARE(ColumnTexts(list, 0), (QStringList{"1", "2", "3", "4", "5"}));

    DoubleClickRow(list, 1);  // 王芳 of 教务处/科长
    // Numbers stay contiguous after a deletion: the list shows 1 to 4, and the register below is
    // renumbered to match it.
    QCOMPARE(ColumnTexts(list, 0), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(ColumnTexts(list, 1), (QStringList{"李明", "李明", "张伟", "王芳"}));
    QCOMPARE(Register(), (QStringList{"1 李明", "2 李明", "3 张伟", "4 王芳"}));

    // The row now shown as 2 is the examinee who was 3.
    DoubleClickRow(list, 1);
    // The second double-click removed the examinee shown as 2, the 李明 who was 3, and the rest
    // moved up again.
    QCOMPARE(Register(), (QStringList{"1 李明", "2 张伟", "3 王芳"}));
    QCOMPARE(ColumnTexts(list, 0), (QStringList{"1", "2", "3"}));
    QCOMPARE(ColumnTexts(list, 1), (QStringList{"李明", "张伟", "王芳"}));

    // After a search the listed numbers are the register's too.
    Child<QLineEdit>(&screen, "searchNameEdit")->setText(QStringLiteral("王芳"));
    Click(&screen, "searchButton");
    // The search shows 王芳 as 3, which is that examinee's register number after the renumbering,
    // and the double-click deletes that register row.
    QCOMPARE(ColumnTexts(list, 0), QStringList{"3"});
    DoubleClickRow(list, 0);
    QCOMPARE(Register(), (QStringList{"1 李明", "2 张伟"}));
    // No deletion here asks for confirmation or shows a message.
    QVERIFY(seam->shown.empty());
}

void TestScreenManager::doubleClickOnEmptySpaceDoesNothing() {
    ScopedScriptedSeam seam;
    CExamManager screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    Click(&screen, "showAllButton");
    QTableView* list = List(&screen);
    // Aims at a point 5 px above the viewport's bottom edge, below the five rows as long as they
    // do not fill the viewport.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       QPoint(10, list->viewport()->height() - 5));
    // A right double-click on a row deletes nothing either.
    QTest::mouseDClick(list->viewport(), Qt::RightButton, {},
                       list->visualRect(list->model()->index(0, 1)).center());
    // Neither double-click removed a row from the list or from the register.
    QCOMPARE(ListRowCount(list), 5);
    QCOMPARE(Register().size(), 5);
}

void TestScreenManager::showAllAndClearList() {
    ScopedScriptedSeam seam;
    CExamManager screen;
    screen.show();
    Click(&screen, "showAllButton");
    // Column 2 holds each examinee's department, in register order.
    QCOMPARE(ColumnTexts(List(&screen), 2),
             (QStringList{kAcademic, kAcademic, kIt, kIt, kAcademic}));
    // Clearing the list only empties the view; the register is untouched and nothing is shown.
    Click(&screen, "clearListButton");
    QCOMPARE(ListRowCount(List(&screen)), 0);
    QVERIFY(seam->shown.empty());

    // Empties the table behind the screen, so the next listing finds nothing and reports that the
    // data is empty.
    QVERIFY(Exec(kPersonnelDb, QStringLiteral("delete from examinee")));
    Click(&screen, "showAllButton");
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("数据为空！")});
    QCOMPARE(seam->Last()->title, kNoticeTitle);
}

void TestScreenManager::deleteAll() {
    ScopedScriptedSeam seam;
    CExamManager screen;
    screen.show();
    Click(&screen, "showAllButton");
    // The first question is answered No.
    seam->answers = {false};
    Click(&screen, "deleteAllButton");
    QCOMPARE(
        seam->Texts(),
        QStringList{QStringLiteral("您确定要删除系统保存的所有考生码?\r\n一旦删除将无法恢复!")});
    QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Question);
    QCOMPARE(seam->Last()->title, kReminderTitle);
    QCOMPARE(Register().size(), 5);
    // The list is emptied even when the user answers No; the register keeps all five examinees.
    QCOMPARE(ListRowCount(List(&screen)), 0);

    seam->Clear();
    // With no scripted answer left the question is taken as Yes, as the emptied register shows.
    Click(&screen, "deleteAllButton");  // Yes
    QCOMPARE(Register(), QStringList());

    // An empty register is said so, without a question.
    seam->Clear();
    Click(&screen, "deleteAllButton");
    QCOMPARE(seam->Texts(), QStringList{QStringLiteral("考生库已为空")});
    // Over an empty register the button only shows a notice and asks no question.
    QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Notice);
}

void TestScreenManager::importEmptiesTheList() {
    ScopedScriptedSeam seam;
    CExamManager screen;
    screen.show();
    Click(&screen, "showAllButton");
    QCOMPARE(ListRowCount(List(&screen)), 5);

    // Cancelled, or a file of another name: no import, the list stays.
    const auto importButton = [&] { Click(&screen, "importButton"); };
    // Empty paths stand for a cancelled file chooser: no notice and no import dialog follow.
    ScreenImportSeen seen = ImportThroughScreen(*seam, QString(), QString(), importButton);
    QVERIFY(seen.notices.isEmpty());
    QVERIFY(!seen.dialogShown);
    // A file named Examinee.xls is refused with a notice; the name check tells the capital E apart
    // from the lower-case examinee.xls.
    seen = ImportThroughScreen(*seam, QStringLiteral("e_complete.xls"),
                               QStringLiteral("Examinee.xls"), importButton);
    QCOMPARE(seen.notices, QStringList{"请选择'examinee.xls'文件"});
    QVERIFY(!seen.dialogShown);
    QCOMPARE(ListRowCount(List(&screen)), 5);

    // examinee.xls: the import dialog over the console, then an empty list and
    // a register numbered on.
    seen = ImportThroughScreen(*seam, QStringLiteral("e_complete.xls"),
                               QStringLiteral("examinee.xls"), importButton);
    QVERIFY(seen.dialogShown);
    QCOMPARE(seen.dialogTitle, QStringLiteral("奥凡—导入考生提示"));
    // The import dialog is opened over the console itself.
    QCOMPARE(seen.opener.data(), static_cast<QWidget*>(&screen));
    QCOMPARE(seen.notices,
             QStringList{"导入数据2条，已删除0条重复数据！\n另有1行数据不完整，未导入。"});
    QCOMPARE(ListRowCount(List(&screen)), 0);
    QVERIFY(screen.isVisible());
    QStringList numbers;
    for (const QString& row : Register()) {
        numbers << row.section(QLatin1Char(' '), 0, 0);
    }
    // The five existing examinees keep 1 to 5 and the two imported ones are numbered on as 6 and
    // 7.
    QCOMPARE(numbers, (QStringList{"1", "2", "3", "4", "5", "6", "7"}));

    // A double-click after the next listing deletes the examinee it shows.
    Click(&screen, "showAllButton");
    QCOMPARE(ListRowCount(List(&screen)), 7);
    // The name is read before the deletion, so the check below can look for "6 name" in the
    // register afterwards.
    const QString sixth = ListCellText(List(&screen), 5, 1);
    DoubleClickRow(List(&screen), 5);
    QVERIFY(!Register().contains(QStringLiteral("6 ") + sixth));
    // Exactly one examinee, the one listed in row 5, left the seven-row register.
    QCOMPARE(Register().size(), 6);
}

void TestScreenManager::templateOpensTheSpreadsheet() {
    ScopedScriptedSeam seam;
    CExamManager screen;
    screen.show();
    Click(&screen, "templateButton");
    // The template is handed to the shell to open rather than read by the screen.
    QCOMPARE(seam->Last()->kind, ScriptedSeam::Kind::Shell);
    // Canonical paths are compared, so two different spellings of the same file still match.
    QCOMPARE(QFileInfo(seam->LastText()).canonicalFilePath(),
             QFileInfo(m_fixture.FilePath(QStringLiteral("examinee.xls"))).canonicalFilePath());
}

// Each way out gets a screen of its own, because leaving ends what that screen can do.
void TestScreenManager::waysOut() {
    ScopedScriptedSeam seam;
    {
        CExamManager screen;
        screen.show();
        QVERIFY(Child<QPushButton>(&screen, "importButton")->isEnabled());
        // The score query button is enabled exactly when that screen is available.
        QCOMPARE(Child<QPushButton>(&screen, "scoreQueryButton")->isEnabled(),
                 IsScreenAvailable(ScreenId::ScoreQuery));
        Click(&screen, "examManagementButton");
        const ScreenRequest next = NextScreenOf(&screen);
        QCOMPARE(next.id, ScreenId::ExamManagement);
        // The request names the console as the screen to come back to; ReturnTarget gives
        // ScreenId::None when the arguments name no target.
        QCOMPARE(ReturnTarget(next.args, ScreenId::None), ScreenId::ExamManager);
    }
    {
        CExamManager screen;
        screen.show();
        Click(&screen, "backButton");
        QCOMPARE(NextScreenOf(&screen).id, ScreenId::Login);
    }
    {
        CExamManager screen;
        screen.show();
        Click(&screen, "exitButton");
        // The exit button ends the program through the seam, with exit code 0.
        QVERIFY(seam->ended);
        QCOMPARE(seam->exitCode, 0);
    }
}

void TestScreenManager::enterAndEscapeChangeNothing() {
    ScopedScriptedSeam seam;
    CExamManager screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    auto* name = Child<QLineEdit>(&screen, "addNameEdit");
    name->setText(QStringLiteral("赵六"));
    // Return, Enter and Escape are pressed on each of the three widgets in turn.
    for (const char* target : {"addNameEdit", "addButton", "examineeTable"}) {
        QWidget* focus = Child<QWidget>(&screen, target);
        focus->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(focus, key);
        }
    }
    QVERIFY(screen.isVisible());
    // No key asked for another screen, showed a message or stored the name typed into the add
    // form.
    QCOMPARE(NextScreenOf(&screen).id, ScreenId::None);
    QVERIFY(seam->shown.empty());
    QCOMPARE(Register().size(), 5);
}

void TestScreenManager::busyRegisterLooksRight() {
    // A second installation holding the demo's organisation and its register, used only by this
    // test.
    const TempInstallation busy;  // the demo's own organisation and register
    QVERIFY(busy.IsValid());
    const QDateTime now(QDate(2030, 5, 1), QTime(10, 0, 30));
    // The clock is fixed, so the scene built from it is the same on every run.
    const ScopedClock clock([&] { return now; });
    BusyScene scene;
    QString error;
    QVERIFY2(BuildBusyScene(now, &scene, &error), qPrintable(error));
    ScopedScriptedSeam seam;
    CExamManager screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    Click(&screen, "showAllButton");
    QTableView* list = List(&screen);
    // The busy register lists more than 50 rows, far more than the fixture's five.
    QVERIFY(ListRowCount(list) > 50);
    Child<QLineEdit>(&screen, "searchNameEdit")->setText(QStringLiteral("王芳"));
    Choose(&screen, "searchDepartmentComboBox", kAcademic);
    Choose(&screen, "addDepartmentComboBox", kIt);
    Choose(&screen, "addJobComboBox", kEngineer);
    Child<QLineEdit>(&screen, "addNameEdit")->setText(QStringLiteral("欧阳晓峰"));
    // Every column shows its texts whole.
    for (int column = 1; column < list->model()->columnCount(); ++column) {
        for (int row = 0; row < ListRowCount(list); ++row) {
            QVERIFY(list->fontMetrics().horizontalAdvance(ListCellText(list, row, column)) <
                    list->columnWidth(column));
        }
    }
    SaveForViewing(&screen, QStringLiteral("exams_manager.png"));
    SaveOnDesktop(&screen, QStringLiteral("exams_manager_1366x768.png"), QSize(1366, 768));
    // The screen, 40 px of title bar and 40 px of task bar must fit in a height of 768.
    QVERIFY(screen.height() + 40 <= 768 - 40);  // title bar and task bar
    // KeyboardGaps returns a list, and an empty join means it found nothing to report.
    QCOMPARE(KeyboardGaps(&screen).join(QStringLiteral(", ")), QString());
}

QTEST_MAIN(TestScreenManager)
#include "test_screen_manager.moc"
