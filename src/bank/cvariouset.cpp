/*
 * Drives the settings screen. The constructor builds the organisation tree from the settings file
 * (root, departments, jobs) and wires a node menu whose actions also answer keys on the tree. It
 * fills the subject table and the bank subject list from the question database and shows the four
 * object slots. Tree edits stay in the widget until OnSaveTree writes the whole tree back. Subject
 * changes go straight to the database, and the table is reread after each. Objects are saved and
 * then shown as written.
 */
#include "bank/cvariouset.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QTableWidget>
#include <QTreeWidget>

#include "bank/bank_settings.h"
#include "bank/caddaltnode.h"
#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/settings_file.h"
#include "look/connect_or_say.h"
#include "look/look.h"
#include "look/navigation.h"
#include "ui_cvariouset.h"

// Walks parent links upward, counting the node itself; a null node gives 0.
int NodeDepth(const QTreeWidgetItem* node) {
    int depth = 0;
    for (; node; node = node->parent()) {
        ++depth;
    }
    return depth;
}

CVariouSet::CVariouSet(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CVariouSet>()) {
    m_ui->setupUi(this);
    // Locks the dialog at the size the form gave it in setupUi.
    setFixedSize(size());
    InstallEnterEscapeFilter(this);

    // The organisation as the settings file holds it, under the company.
    QTreeWidget* tree = m_ui->organisationTree;
    // The root's caption comes from the form's label, not the settings file. Departments are read
    // by position, and each department's jobs are read by that same index k.
    auto* root = new QTreeWidgetItem(tree, {m_ui->rootLabel->text()});
    const QStringList departments = ReadDepartments();
    for (int k = 0; k < departments.size(); ++k) {
        auto* department = new QTreeWidgetItem(root, {departments[k]});
        const QStringList jobs = ReadJobs(k);
        for (const QString& job : jobs) {
            new QTreeWidgetItem(department, {job});
        }
        // The root is expanded once any department has jobs; a tree of departments without jobs
        // stays collapsed.
        if (!jobs.isEmpty()) {
            root->setExpanded(true);
        }
    }
    // Starting with the root current gives the keyboard shortcuts and the menu key a node to act
    // on before any click.
    tree->setCurrentItem(root);

    m_nodeMenu = new QMenu(QStringLiteral("菜单"), this);
    m_addAction = m_nodeMenu->addAction(QStringLiteral("添  加"), this, &CVariouSet::OnAddNode);
    m_renameAction =
        m_nodeMenu->addAction(QStringLiteral("修  改"), this, &CVariouSet::OnRenameNode);
    m_deleteAction =
        m_nodeMenu->addAction(QStringLiteral("删  除"), this, &CVariouSet::OnDeleteNode);
    m_addAction->setObjectName(QStringLiteral("addNodeAction"));
    m_renameAction->setObjectName(QStringLiteral("renameNodeAction"));
    m_deleteAction->setObjectName(QStringLiteral("deleteNodeAction"));
    // The same commands from the keyboard on the selected node.
    const std::pair<QAction*, QKeySequence> keys[] = {
        {m_addAction, QKeySequence(Qt::Key_Insert)},
        {m_renameAction, QKeySequence(Qt::Key_F2)},
        {m_deleteAction, QKeySequence(QKeySequence::Delete)}};
    // Adding each action to the tree registers its shortcut there, and WidgetShortcut makes the
    // key fire only while the tree has focus. Delete pressed in the subject table or a line edit
    // therefore never deletes a node.
    for (const auto& [action, key] : keys) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        tree->addAction(action);
    }
    // With a custom policy the tree shows no menu of its own; OnTreeRightClick, connected below,
    // opens the node menu.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->installEventFilter(this);

    QTableWidget* subjects = m_ui->subjectTable;
    subjects->setColumnCount(2);
    subjects->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("考试科目")});
    ApplyListLook(subjects);
    // Set after ApplyListLook, so single selection is the mode in force even if the shared look
    // sets another.
    subjects->setSelectionMode(QAbstractItemView::SingleSelection);
    subjects->setColumnWidth(0, 42);
    subjects->horizontalHeader()->setStretchLastSection(true);
    ShowSubjects();

    {
        // The connection lives only in this block, so it is closed before the object slots are
        // read. If connecting fails, the combo box stays empty.
        CADOConn questions;
        if (ConnectOrSay(questions, kQuestionsDb)) {
            m_ui->bankSubjectsComboBox->addItems(BankSubjects(questions));
        }
    }
    ShowObjects(ReadObjectSlots());

    connect(tree, &QTreeWidget::customContextMenuRequested, this, &CVariouSet::OnTreeRightClick);
    connect(m_ui->saveTreeButton, &QPushButton::clicked, this, &CVariouSet::OnSaveTree);
    connect(m_ui->addSubjectButton, &QPushButton::clicked, this, &CVariouSet::OnAddSubject);
    connect(m_ui->clearSubjectsButton, &QPushButton::clicked, this, &CVariouSet::OnClearSubjects);
    connect(m_ui->deleteSubjectButton, &QPushButton::clicked, this, &CVariouSet::OnDeleteSubject);
    connect(m_ui->saveObjectsButton, &QPushButton::clicked, this, &CVariouSet::OnSaveObjects);
    connect(m_ui->backButton, &QPushButton::clicked, this, &CVariouSet::OnBack);
    connect(m_ui->backToBankButton, &QPushButton::clicked, this, &CVariouSet::OnBackToBank);
    connect(m_ui->exitButton, &QPushButton::clicked, this, &CVariouSet::OnExit);
}

CVariouSet::~CVariouSet() = default;

// ---- Organisation tree ----

bool CVariouSet::eventFilter(QObject* watched, QEvent* event) {
    QTreeWidget* tree = m_ui->organisationTree;
    // The menu key opens the menu at the selected node.
    if (watched == tree && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Mouse) {
        // Every non-mouse context-menu event on the tree is consumed, even with nothing selected.
        // With a node current, the menu opens at the centre of that node's rectangle, in the
        // viewport coordinates that OnTreeRightClick expects.
        if (QTreeWidgetItem* node = tree->currentItem()) {
            OnTreeRightClick(tree->visualItemRect(node).center());
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CVariouSet::OnTreeRightClick(const QPoint& position) {
    QTreeWidget* tree = m_ui->organisationTree;
    // A click beside the nodes does nothing.
    QTreeWidgetItem* node = tree->itemAt(position);
    if (!node) {
        return;
    }
    // The clicked node must be made current first, because every menu action works on currentItem,
    // not on the clicked position.
    tree->setCurrentItem(node);
    // The position is in viewport coordinates, so it is mapped from the viewport; exec blocks
    // until the menu closes.
    m_nodeMenu->exec(tree->viewport()->mapToGlobal(position));
}

void CVariouSet::OnAddNode() {
    QTreeWidgetItem* node = m_ui->organisationTree->currentItem();
    if (!node) {
        return;
    }
    // The depth alone decides whether adding is allowed. A non-empty refusal is shown, and the
    // editor never opens.
    const QString refusal = AddNodeRefusal(NodeDepth(node));
    if (!refusal.isEmpty()) {
        Seam().Notice(refusal, kNoticeTitle);
        return;
    }
    CAddAltNode editor(this);
    editor.m_strNodeMode = QStringLiteral("add");
    if (editor.exec() == QDialog::Accepted) {
        // The new node becomes the last child of the selected node, which is expanded so the new
        // node shows.
        new QTreeWidgetItem(node, {editor.NodeName()});
        node->setExpanded(true);
    }
}

void CVariouSet::OnRenameNode() {
    QTreeWidgetItem* node = m_ui->organisationTree->currentItem();
    if (!node) {
        return;
    }
    const QString refusal = RenameNodeRefusal(NodeDepth(node));
    if (!refusal.isEmpty()) {
        Seam().Notice(refusal, kNoticeTitle);
        return;
    }
    CAddAltNode editor(this);
    editor.m_strNodeMode = QStringLiteral("alt");
    // The editor is given the current name when renaming; the tree text changes only on accept.
    editor.m_strOldName = node->text(0);
    if (editor.exec() == QDialog::Accepted) {
        node->setText(0, editor.NodeName());
    }
}

void CVariouSet::OnDeleteNode() {
    QTreeWidgetItem* node = m_ui->organisationTree->currentItem();
    if (!node) {
        return;
    }
    // As with adding and renaming, depth decides whether deletion is allowed. Nothing reaches the
    // settings file until OnSaveTree.
    const QString refusal = DeleteNodeRefusal(NodeDepth(node));
    if (!refusal.isEmpty()) {
        Seam().Notice(refusal, kNoticeTitle);
        return;
    }
    delete node;  // with all its children, at once
}

void CVariouSet::OnSaveTree() {
    // Only the first top-level item and two levels below it are read: departments, then their
    // jobs. The widget's department order becomes the written order, which is the index ReadJobs
    // uses on the next start. A tree without a root writes an empty organisation.
    const QTreeWidgetItem* root = m_ui->organisationTree->topLevelItem(0);
    std::vector<DepartmentNode> departments;
    for (int d = 0; root && d < root->childCount(); ++d) {
        const QTreeWidgetItem* department = root->child(d);
        DepartmentNode node{department->text(0), {}};
        for (int j = 0; j < department->childCount(); ++j) {
            node.jobs << department->child(j)->text(0);
        }
        departments.push_back(std::move(node));
    }
    WriteOrganisation(departments);
}

// ---- Subjects ----

void CVariouSet::ShowSubjects() {
    QTableWidget* list = m_ui->subjectTable;
    // The table is emptied before connecting, so a failed connection leaves it empty rather than
    // stale.
    list->setRowCount(0);
    CADOConn questions;
    if (!ConnectOrSay(questions, kQuestionsDb)) {
        return;
    }
    for (const SubjectRow& subject : ReadSubjectRows(questions)) {
        const int row = AppendListRow(list, {QString::number(subject.number), subject.name});
        list->item(row, 1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void CVariouSet::OnAddSubject() {
    const QString name = m_ui->subjectNameEdit->text();
    // Empty input never touches the database and falls into the Empty case. A failed connection
    // returns here with no notice from this method.
    AddSubjectOutcome outcome = AddSubjectOutcome::Empty;
    if (!name.isEmpty()) {
        CADOConn questions;
        if (!ConnectOrSay(questions, kQuestionsDb)) {
            return;
        }
        outcome = AddSubject(questions, name);
    }
    switch (outcome) {
        case AddSubjectOutcome::Empty:
            Seam().Notice(QStringLiteral("请输入考试科目！"), kNoticeTitle);
            return;
        case AddSubjectOutcome::Exists:
            Seam().Notice(QStringLiteral("您输入的考试科目已存在！"), kNoticeTitle);
            return;
        case AddSubjectOutcome::Failed:
            Seam().Notice(QStringLiteral("添加失败！"), kNoticeTitle);
            return;
        case AddSubjectOutcome::Added:
            Seam().Notice(QStringLiteral("添加成功！"), QStringLiteral("提示"));
            m_ui->subjectNameEdit->clear();
            ShowSubjects();
            return;
    }
}

void CVariouSet::OnClearSubjects() {
    CADOConn questions;
    // Nothing is asked when the database cannot be opened or holds no subjects.
    if (!ConnectOrSay(questions, kQuestionsDb) || ReadSubjectRows(questions).empty()) {
        return;
    }
    if (!Seam().AskYesNo(QStringLiteral("您确定要清空考试科目码?"), kReminderTitle)) {
        return;
    }
    if (!ClearSubjects(questions)) {
        Seam().Notice(QStringLiteral("删除失败！"), kNoticeTitle);
    }
    // Closed before ShowSubjects, which opens a connection of its own to reread the table, even
    // after a failed clear.
    questions.Disconnect();
    ShowSubjects();
}

void CVariouSet::OnDeleteSubject() {
    QTableWidget* list = m_ui->subjectTable;
    const QList<QTableWidgetItem*> selected = list->selectedItems();
    if (!selected.isEmpty()) {
        // The subject is identified by the number in column 0 of the selected row, whichever cell
        // was picked. With no selection the table is just reread.
        const int number = list->item(selected.front()->row(), 0)->text().toInt();
        CADOConn questions;
        if (!ConnectOrSay(questions, kQuestionsDb)) {
            return;
        }
        if (!DeleteSubject(questions, number)) {
            Seam().Notice(QStringLiteral("删除失败！"), kNoticeTitle);
        }
    }
    ShowSubjects();
}

// ---- Objects ----

void CVariouSet::ShowObjects(const std::array<QString, 4>& objects) {
    m_ui->object1Edit->setText(objects[0]);
    m_ui->object2Edit->setText(objects[1]);
    m_ui->object3Edit->setText(objects[2]);
    m_ui->object4Edit->setText(objects[3]);
}

void CVariouSet::OnSaveObjects() {
    // WriteObjects' return value is shown, so the edits display the slots as stored rather than as
    // typed.
    ShowObjects(WriteObjects({m_ui->object1Edit->text(), m_ui->object2Edit->text(),
                              m_ui->object3Edit->text(), m_ui->object4Edit->text()}));
}

// ---- Navigation ----

void CVariouSet::OnBack() {
    GoToScreen(this, ScreenId::Admin);
}

void CVariouSet::OnBackToBank() {
    GoToScreen(this, ScreenId::QuestionBank);
}

void CVariouSet::OnExit() {
    OnExitProgram();
}

void CVariouSet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPicture(painter, kWatermarkPicture, QRect(650, 380, 200, 133));
}
