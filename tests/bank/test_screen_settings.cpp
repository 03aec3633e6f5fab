// The settings screen and its node editor, driven through their widgets: the
// organisation tree and its rules, subjects, objects, keyboard and names.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

#include "bank/caddaltnode.h"
#include "bank/cvariouset.h"
#include "data/schema.h"
#include "data/settings_file.h"
#include "fixtures.h"
#include "keyboard.h"
#include "look/look.h"
#include "look/navigation.h"
#include "records/vocabulary.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "scripted_seam.h"
#include "widgets.h"

using namespace fixtures;

namespace {

// Looks the organisation tree up by object name on every call, so each helper below works on the
// live widget.
QTreeWidget* Tree(QWidget* screen) {
    return Child<QTreeWidget>(screen, "organisationTree");
}

// The screen keeps one top-level item for the whole organisation (treeShowsTheOrganisation checks
// the count is 1). Item 0 is therefore the root: its children are departments and its
// grandchildren are jobs.
QTreeWidgetItem* Root(QWidget* screen) {
    return Tree(screen)->topLevelItem(0);
}

// The tree as "name(child,child)" text.
QString Shape(const QTreeWidgetItem* node) {
    // Builds the text bottom-up from column 0 only. A leaf is just its text, and a node with
    // children adds them in order inside parentheses. A root R holding 教务处 (with 科员 and 科长) and a
    // jobless 信息中心 gives "R(教务处(科员,科长),信息中心)", so one comparison checks names, nesting and order.
    QStringList children;
    for (int i = 0; i < node->childCount(); ++i) {
        children << Shape(node->child(i));
    }
    return children.isEmpty() ? node->text(0)
                              : node->text(0) + QLatin1Char('(') + children.join(QLatin1Char(',')) +
                                    QLatin1Char(')');
}

void Trigger(QWidget* screen, const char* action, QTreeWidgetItem* node) {
    // Makes the node current first, because the add, rename and delete actions work on the tree's
    // current item. The action is then found by object name among the screen's children.
    Tree(screen)->setCurrentItem(node);
    screen->findChild<QAction*>(QLatin1String(action))->trigger();
}

// Answers the node editor when it comes up: types the name and saves.
void AnswerEditor(const std::function<void(CAddAltNode*)>& answer) {
    // A zero-delay timer only fires once an event loop runs, and the modal editor's loop is the
    // first one after the triggering action. This must therefore be armed before the Trigger that
    // opens the editor, or the action would wait with nobody to answer.
    QTimer::singleShot(0, [answer] {
        auto* editor = qobject_cast<CAddAltNode*>(QApplication::activeModalWidget());
        QVERIFY(editor);
        answer(editor);
        // If the answer left the editor open, for instance after a refused save, rejecting it ends
        // the modal loop so the triggering call can return.
        if (editor->isVisible()) {
            editor->reject();  // a broken step must not hang the test
        }
    });
}

void SaveName(CAddAltNode* editor, const QString& name) {
    // Typing and clicking go through the widgets, so the editor's own checks on the name run as
    // they would for a user.
    TypeInto(editor, "newNameEdit", name);
    Click(editor, "saveButton");
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array rather than a failure. That is why callers
    // check that the first read is not empty before comparing bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList SubjectRows(QWidget* screen) {
    QStringList rows;
    auto* list = Child<QTableWidget>(screen, "subjectTable");
    for (int row = 0; row < list->rowCount(); ++row) {
        // Joins each row's number and name cells with a space, for example "1 安全", so order and
        // numbering compare as one list.
        rows << list->item(row, 0)->text() + QLatin1Char(' ') + list->item(row, 1)->text();
    }
    return rows;
}

}  // namespace

// Every slot runs on a fresh copy of the scene prepared once in initTestCase. init restores that
// copy and cleanup leaves it, so adds, renames and saves cannot leak into the next test.
class TestScreenSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QVERIFY(m_fixture.Fresh()); }
    void cleanup() { m_fixture.Leave(); }

    void treeShowsTheOrganisation();
    void treeRulesAndTheirMessages();
    void addingAndRenamingThroughTheEditor();
    void editorRefusesASemicolonAndStaysOpen();
    void editorModes();
    void renameWithoutSaveLeavesTheFile();
    void savingWritesTheTree();
    void subjects();
    void objectsReachComposition();
    void everyControlHasANameAndTakesTheKeyboard();
    void leaves();
    void rendered();

private:
    // Prepared once with the organisation scene, then refreshed before and released after each
    // test function.
    ScreenFixture m_fixture;
};

void TestScreenSettings::initTestCase() {
    ApplyApplicationLook();
    // A department without jobs shows as a leaf of the tree.
    Scene scene;
    // The first department has two jobs and the second none. That gives the tree its three depths
    // and the leaf that later checks reach by index.
    scene.organisation = {
        {QStringLiteral("教务处"), {QStringLiteral("科员"), QStringLiteral("科长")}},
        {QStringLiteral("信息中心"), {}}};
    QVERIFY(m_fixture.Prepare(scene));
}

void TestScreenSettings::treeShowsTheOrganisation() {
    CVariouSet screen;
    QCOMPARE(screen.windowTitle(), QStringLiteral("奥凡—各种设置"));
    QCOMPARE(Tree(&screen)->topLevelItemCount(), 1);
    QCOMPARE(Shape(Root(&screen)), QStringLiteral("奥凡管理有限公司(教务处(科员,科长),信息中心)"));
    // Only the root starts expanded; the departments start collapsed.
    QVERIFY(Root(&screen)->isExpanded());
    QVERIFY(!Root(&screen)->child(0)->isExpanded());
    // Depth counts the root as 1, so a job under a department sits at 3, the level below which
    // nothing may be added.
    QCOMPARE(NodeDepth(Root(&screen)), 1);
    QCOMPARE(NodeDepth(Root(&screen)->child(0)), 2);
    QCOMPARE(NodeDepth(Root(&screen)->child(0)->child(1)), 3);
}

void TestScreenSettings::treeRulesAndTheirMessages() {
    ScopedScriptedSeam seam;
    CVariouSet screen;
    screen.show();
    QTreeWidgetItem* root = Root(&screen);
    const QString before = Shape(root);

    // Each of these three commands is refused with one message and leaves the tree as it was:
    // adding below a job at depth 3, renaming the root and deleting the root.
    Trigger(&screen, "addNodeAction", root->child(0)->child(0));
    Trigger(&screen, "renameNodeAction", root);
    Trigger(&screen, "deleteNodeAction", root);
    // The messages come in the order the commands were triggered, which ties each text to its
    // rule.
    QCOMPARE(seam->Texts(), (QStringList{"已是第三层节点，不能再往下添加了！", "根节点不能修改！",
                                         "根节点不能删除！"}));
    QCOMPARE(seam->Last()->title, QStringLiteral("Kelvo提示"));
    QCOMPARE(Shape(Root(&screen)), before);

    // A department goes with its jobs, at once and without a question.
    seam->Clear();
    // child(0) is 教务处. Its two jobs go with it, and 信息中心 stays as the only department.
    Trigger(&screen, "deleteNodeAction", Root(&screen)->child(0));
    QVERIFY(seam->shown.empty());
    QCOMPARE(Shape(Root(&screen)), QStringLiteral("奥凡管理有限公司(信息中心)"));
}

void TestScreenSettings::addingAndRenamingThroughTheEditor() {
    ScopedScriptedSeam seam;
    CVariouSet screen;
    screen.show();
    // Under a department a new node is a job; under the root a department.
    AnswerEditor([](CAddAltNode* editor) { SaveName(editor, QStringLiteral("工程师")); });
    // child(1) is 信息中心, a department, so the name saved in the editor becomes a job under it.
    Trigger(&screen, "addNodeAction", Root(&screen)->child(1));
    AnswerEditor([](CAddAltNode* editor) { SaveName(editor, QStringLiteral("后勤部")); });
    // Added under the root, 后勤部 goes after the existing departments as child(2), the node deleted
    // with the keyboard below.
    Trigger(&screen, "addNodeAction", Root(&screen));
    AnswerEditor([](CAddAltNode* editor) {
        // In rename mode the editor opens showing the node's current name.
        QCOMPARE(Child<QLineEdit>(editor, "oldNameEdit")->text(), QStringLiteral("科长"));
        SaveName(editor, QStringLiteral("处长"));
    });
    Trigger(&screen, "renameNodeAction", Root(&screen)->child(0)->child(1));
    // Cancelling changes nothing.
    AnswerEditor([](CAddAltNode* editor) {
        TypeInto(editor, "newNameEdit", QStringLiteral("不要"));
        Click(editor, "cancelButton");
    });
    // Cancelling the rename of 信息中心 keeps its name, as the expected shape shows.
    Trigger(&screen, "renameNodeAction", Root(&screen)->child(1));
    QCOMPARE(Shape(Root(&screen)),
             QStringLiteral("奥凡管理有限公司(教务处(科员,处长),信息中心(工程师),后勤部)"));
    QVERIFY(seam->shown.empty());

    // The keyboard reaches the same commands on the selected node.
    QApplication::setActiveWindow(&screen);
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    Tree(&screen)->setFocus();
    Tree(&screen)->setCurrentItem(Root(&screen)->child(2));
    QTest::keyClick(Tree(&screen), Qt::Key_Delete);
    QCOMPARE(Root(&screen)->childCount(), 2);
}

void TestScreenSettings::editorRefusesASemicolonAndStaysOpen() {
    ScopedScriptedSeam seam;
    CAddAltNode editor;
    // The mode is set before Prepare, which lays the editor out for adding; editorModes shows the
    // layout of both modes.
    editor.m_strNodeMode = QStringLiteral("add");
    editor.Prepare();
    editor.show();
    TypeInto(&editor, "newNameEdit", QStringLiteral("教务;处"));
    Click(&editor, "saveButton");
    QCOMPARE(seam->Texts(), QStringList{"名称中不能含有';'！"});
    QCOMPARE(seam->Last()->title, QStringLiteral("Kelvo提示"));
    // The refusal keeps the dialog open with no result, so the typed name can be corrected instead
    // of being lost.
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.result(), 0);

    // An empty name is taken.
    TypeInto(&editor, "newNameEdit", QString());
    // The editor accepts an empty name, and NodeName then reports an empty string.
    Click(&editor, "saveButton");
    QVERIFY(!editor.isVisible());
    QCOMPARE(editor.result(), static_cast<int>(QDialog::Accepted));
    QCOMPARE(editor.NodeName(), QString());
}

void TestScreenSettings::editorModes() {
    CAddAltNode add;
    add.m_strNodeMode = QStringLiteral("add");
    add.Prepare();
    add.show();
    // Both modes share the window title. They differ in which title label shows, whether the old
    // name is shown, and the label before the new name.
    QCOMPARE(add.windowTitle(), QStringLiteral("奥凡—添加或修改节点"));
    QVERIFY(Child<QWidget>(&add, "addTitleLabel")->isVisible());
    QVERIFY(!Child<QWidget>(&add, "altTitleLabel")->isVisible());
    QVERIFY(!Child<QWidget>(&add, "oldNameEdit")->isVisible());
    QCOMPARE(Child<QLabel>(&add, "newNameLabel")->text(), QStringLiteral("节点名："));
    SaveForViewing(&add, QStringLiteral("node-editor-add.png"));

    CAddAltNode alt;
    alt.m_strNodeMode = QStringLiteral("alt");
    // The old name is shown only in rename mode, and read-only, so just the new name can be typed.
    alt.m_strOldName = QStringLiteral("教务处");
    alt.Prepare();
    alt.show();
    QVERIFY(!Child<QWidget>(&alt, "addTitleLabel")->isVisible());
    QVERIFY(Child<QWidget>(&alt, "altTitleLabel")->isVisible());
    QCOMPARE(Child<QLineEdit>(&alt, "oldNameEdit")->text(), QStringLiteral("教务处"));
    QVERIFY(Child<QLineEdit>(&alt, "oldNameEdit")->isReadOnly());
    QCOMPARE(Child<QLabel>(&alt, "newNameLabel")->text(), QStringLiteral("修改为："));
    SaveForViewing(&alt, QStringLiteral("node-editor-alt.png"));
}

void TestScreenSettings::renameWithoutSaveLeavesTheFile() {
    ScopedScriptedSeam seam;
    // These bytes are compared after the screen is destroyed, so a write at any point, including
    // while closing, would show.
    const QByteArray before = FileBytes(kSettingsPath);
    QVERIFY(!before.isEmpty());
    {
        CVariouSet screen;
        screen.show();
        AnswerEditor([](CAddAltNode* editor) { SaveName(editor, QStringLiteral("教学处")); });
        Trigger(&screen, "renameNodeAction", Root(&screen)->child(0));
        // The rename shows in the tree at once, but only the save button writes the file.
        QCOMPARE(Root(&screen)->child(0)->text(0), QStringLiteral("教学处"));
        Click(&screen, "backButton");
        // The back button leads to the administration screen and writes nothing.
        QCOMPARE(NextScreenOf(&screen).id, ScreenId::Admin);
    }
    QCOMPARE(FileBytes(kSettingsPath), before);
}

void TestScreenSettings::savingWritesTheTree() {
    ScopedScriptedSeam seam;
    CVariouSet screen;
    screen.show();
    // Adds 工程师 under 信息中心 and deletes 科员 from 教务处, so both departments change before the save.
    AnswerEditor([](CAddAltNode* editor) { SaveName(editor, QStringLiteral("工程师")); });
    Trigger(&screen, "addNodeAction", Root(&screen)->child(1));
    Trigger(&screen, "deleteNodeAction", Root(&screen)->child(0)->child(0));
    Click(&screen, "saveTreeButton");
    QVERIFY(seam->shown.empty());
    // Departments are written in tree order, and each department's jobs are read by its index: 0
    // for 教务处 and 1 for 信息中心.
    QCOMPARE(ReadDepartments(), (QStringList{"教务处", "信息中心"}));
    QCOMPARE(ReadJobs(0), QStringList{"科长"});
    QCOMPARE(ReadJobs(1), QStringList{"工程师"});

    // A tree with only its root is refused and leaves the file alone.
    const QByteArray saved = FileBytes(kSettingsPath);
    // The second department moves to index 0 once the first is deleted, so deleting child(0) twice
    // leaves only the root.
    Trigger(&screen, "deleteNodeAction", Root(&screen)->child(0));
    Trigger(&screen, "deleteNodeAction", Root(&screen)->child(0));
    Click(&screen, "saveTreeButton");
    QCOMPARE(seam->Texts(), QStringList{"请添加部门或岗位！"});
    QCOMPARE(FileBytes(kSettingsPath), saved);
}

void TestScreenSettings::subjects() {
    ScopedScriptedSeam seam;
    // The bank holds one question with subject 历史. The combo box lists it while the subject table
    // starts empty, so the two lists are filled from different data.
    AddBank({QStringLiteral("历史"), kSingleChoice, QStringLiteral("职工"), kEasy, 1, {}});
    CVariouSet screen;
    screen.show();
    auto* bankSubjects = Child<QComboBox>(&screen, "bankSubjectsComboBox");
    QCOMPARE(bankSubjects->count(), 1);
    QCOMPARE(bankSubjects->itemText(0), QStringLiteral("历史"));
    QVERIFY(SubjectRows(&screen).isEmpty());

    // Adding with an empty name only asks for a name.
    Click(&screen, "addSubjectButton");
    QCOMPARE(seam->Texts(), QStringList{"请输入考试科目！"});
    // Each successful add confirms with its own message and title, and empties the edit for the
    // next name.
    for (const char* name : {"安全", "消防", "财务", "质量"}) {
        seam->Clear();
        TypeInto(&screen, "subjectNameEdit", QString::fromUtf8(name));
        Click(&screen, "addSubjectButton");
        QCOMPARE(seam->Texts(), QStringList{"添加成功！"});
        QCOMPARE(seam->Last()->title, QStringLiteral("提示"));
        QVERIFY(Child<QLineEdit>(&screen, "subjectNameEdit")->text().isEmpty());
    }
    seam->Clear();
    // 安全 is already the first subject, so the add is refused and the numbers 1 to 4 stay in the
    // order of adding.
    TypeInto(&screen, "subjectNameEdit", QStringLiteral("安全"));
    Click(&screen, "addSubjectButton");
    QCOMPARE(seam->Texts(), QStringList{"您输入的考试科目已存在！"});
    QCOMPARE(SubjectRows(&screen), (QStringList{"1 安全", "2 消防", "3 财务", "4 质量"}));

    // Deleting the second of four renumbers the rest in their old order.
    auto* list = Child<QTableWidget>(&screen, "subjectTable");
    // Row 1 is 消防. The rows after it move up one number, both on screen and in the Subject table.
    list->selectRow(1);
    Click(&screen, "deleteSubjectButton");
    QCOMPARE(SubjectRows(&screen), (QStringList{"1 安全", "2 财务", "3 质量"}));
    QCOMPARE(Dump(kQuestionsDb, {QStringLiteral("Subject")}),
             (QStringList{"Subject|1|安全", "Subject|2|财务", "Subject|3|质量"}));
    // Without a selection only the list is shown again.
    list->clearSelection();
    Click(&screen, "deleteSubjectButton");
    QCOMPARE(SubjectRows(&screen).size(), 3);

    seam->Clear();
    // The seam answers the confirmation question from this list. false declines it, so nothing is
    // cleared.
    seam->answers = {false};
    Click(&screen, "clearSubjectsButton");
    QCOMPARE(seam->Texts(), QStringList{"您确定要清空考试科目码?"});
    QCOMPARE(SubjectRows(&screen).size(), 3);
    seam->answers = {true};
    Click(&screen, "clearSubjectsButton");
    QVERIFY(SubjectRows(&screen).isEmpty());
    QCOMPARE(Count(kQuestionsDb, QStringLiteral("select count(*) from Subject")), 0);
    // Clearing an empty list asks nothing and shows nothing.
    seam->Clear();
    Click(&screen, "clearSubjectsButton");
    QVERIFY(seam->shown.empty());
}

void TestScreenSettings::objectsReachComposition() {
    ScopedScriptedSeam seam;
    CVariouSet screen;
    screen.show();
    for (const char* edit : {"object1Edit", "object2Edit", "object3Edit", "object4Edit"}) {
        QVERIFY(Child<QLineEdit>(&screen, edit)->text().isEmpty());
    }
    // Saving with the first object empty is refused with a message before anything is read back.
    Click(&screen, "saveObjectsButton");
    QCOMPARE(seam->Texts(), QStringList{"第一个对象不能为空！"});

    seam->Clear();
    TypeInto(&screen, "object1Edit", QStringLiteral("职工"));
    TypeInto(&screen, "object2Edit", QStringLiteral("干部"));
    TypeInto(&screen, "object3Edit", QStringLiteral("学生"));
    TypeInto(&screen, "object4Edit", QStringLiteral("新员工"));
    Click(&screen, "saveObjectsButton");
    QVERIFY(seam->shown.empty());
    // Paper composition reads all four.
    QCOMPARE(ReadObjects(4), (QStringList{"职工", "干部", "学生", "新员工"}));

    // An empty second object clears the later ones, in the file and the edits.
    TypeInto(&screen, "object2Edit", QString());
    // Objects after an empty one are dropped. Saving with the second one empty keeps only 职工 and
    // clears the later edits too.
    Click(&screen, "saveObjectsButton");
    QCOMPARE(ReadObjects(4), QStringList{"职工"});
    QVERIFY(Child<QLineEdit>(&screen, "object4Edit")->text().isEmpty());
}

void TestScreenSettings::everyControlHasANameAndTakesTheKeyboard() {
    CVariouSet screen;
    int controls = 0;
    // KeyboardGaps lists the controls that lack a name or cannot take the keyboard, so an empty
    // join means none do. The count of 16 makes sure the check actually reached the screen's
    // controls.
    QCOMPARE(KeyboardGaps(&screen, &controls).join(QStringLiteral(", ")), QString());
    QCOMPARE(controls, 16);

    CAddAltNode editor;
    // The node editor is checked the same way, without a count.
    QCOMPARE(KeyboardGaps(&editor).join(QStringLiteral(", ")), QString());
}

void TestScreenSettings::leaves() {
    ScopedScriptedSeam seam;
    {
        CVariouSet screen;
        screen.show();
        // Each way out is tried on its own screen, since leaving ends that screen's use.
        Click(&screen, "backToBankButton");
        QCOMPARE(NextScreenOf(&screen).id, ScreenId::QuestionBank);
    }
    {
        CVariouSet screen;
        screen.show();
        // Enter and Escape do not close the screen.
        QTest::keyClick(&screen, Qt::Key_Escape);
        QTest::keyClick(&screen, Qt::Key_Return);
        QVERIFY(screen.isVisible());
        // The exit button ends the application, which the seam records in ended.
        Click(&screen, "exitButton");
        QVERIFY(seam->ended);
    }
}

void TestScreenSettings::rendered() {
    ScopedScriptedSeam seam;
    // Three departments, three objects with the fourth empty, and five subjects written straight
    // into the Subject table give the screen full content for the picture.
    WriteOrganisation(
        {{QStringLiteral("教务处"), {QStringLiteral("科员"), QStringLiteral("科长")}},
         {QStringLiteral("信息中心"), {QStringLiteral("工程师")}},
         {QStringLiteral("后勤保障部"), {QStringLiteral("司机"), QStringLiteral("厨师")}}});
    WriteObjects(
        {QStringLiteral("职工"), QStringLiteral("干部"), QStringLiteral("学生"), QString()});
    {
        // The connection is scoped so that it closes before the screen opens the same database.
        auto conn = Open(kQuestionsDb);
        int number = 1;
        for (const char* name : {"安全生产", "消防知识", "财务管理", "质量体系", "环境保护"}) {
            conn->Execute(QStringLiteral("insert into Subject (编号, 科目) values (?, ?)"),
                          {number++, QString::fromUtf8(name)});
        }
    }
    AddBank({QStringLiteral("安全生产"), kSingleChoice, QStringLiteral("职工"), kEasy, 1, {}});
    CVariouSet screen;
    // The screen must fit a 1366 by 768 display with 20 pixels of width and 80 of height to spare.
    QVERIFY(screen.width() <= 1366 - 20);
    QVERIFY(screen.height() <= 768 - 80);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // Expanding every department makes the jobs visible in the saved picture.
    Tree(&screen)->expandAll();
    SaveForViewing(&screen, QStringLiteral("settings.png"));
}

QTEST_MAIN(TestScreenSettings)
#include "test_screen_settings.moc"
