/*
 * The exam administrator's console: it builds a four-column examinee list, fills the department
 * combos for search and add, and wires each button to a slot. Searches and full listings go
 * through ReadExaminees, which queries the register off the screen's thread and reports a failed
 * query; the rows then go into the model together with each examinee's id. A left double-click on
 * a row, caught by the viewport's event filter, removes that row, deletes the examinee by number
 * and lowers the listed numbers above it to match the renumbered register. Adding and deleting all
 * connect on this thread; importing goes through the import prompt.
 */
#include "cexammanager.h"

#include <QDir>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>

#include "cimportexaminee.h"
#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/settings_file.h"
#include "look/connect_or_say.h"
#include "look/list_model.h"
#include "look/look.h"
#include "look/navigation.h"
#include "look/progress_run.h"
#include "ui_cexammanager.h"

namespace {

// Column indices of the list model, in the order of the header labels given in the constructor;
// kNumberColumn holds the register number that a deletion uses.
enum ExamineeColumn { kNumberColumn, kNameColumn, kDepartmentColumn, kJobColumn };

// Refills a job combo for the chosen department; a negative index (no department) leaves it empty.
// The index goes straight to ReadJobs, and both department combos hold ReadDepartments in its
// order.
void FillJobs(QComboBox* jobs, int departmentIndex) {
    jobs->clear();
    if (departmentIndex >= 0) {
        jobs->addItems(ReadJobs(departmentIndex));
    }
    // No job starts chosen, so the combo's current text stays empty until the user picks one.
    jobs->setCurrentIndex(-1);
}

}  // namespace

CExamManager::CExamManager(QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::CExamManager>()),
      m_model(new CListModel({QStringLiteral("序号"), QStringLiteral("姓名"),
                              QStringLiteral("部门"), QStringLiteral("职务")},
                             -1, this)) {
    m_ui->setupUi(this);
    // Fixes the dialog at the size the form was laid out with.
    setFixedSize(size());
    InstallEnterEscapeFilter(this);

    QTableView* list = m_ui->examineeTable;
    list->setModel(m_model);
    ApplyListLook(list);
    // The number column is 50 wide and the others 120; the last one then stretches to fill the
    // table.
    for (int column = 0; column < 4; ++column) {
        list->setColumnWidth(column, column == kNumberColumn ? 50 : 120);
    }
    list->horizontalHeader()->setStretchLastSection(true);
    // Mouse double-clicks reach the viewport rather than the table, so the filter goes there;
    // eventFilter turns them into deletions.
    list->viewport()->installEventFilter(this);

    const QStringList departments = ReadDepartments();
    for (QComboBox* combo : {m_ui->searchDepartmentComboBox, m_ui->addDepartmentComboBox}) {
        combo->addItems(departments);
        // The signals are connected only further down, so clearing the choice here does not run
        // FillJobs.
        combo->setCurrentIndex(-1);
    }

    // Buttons to screens that are not available stay disabled.
    m_ui->scoreQueryButton->setEnabled(IsScreenAvailable(ScreenId::ScoreQuery));
    m_ui->examManagementButton->setEnabled(IsScreenAvailable(ScreenId::ExamManagement));

    connect(m_ui->searchDepartmentComboBox, &QComboBox::currentIndexChanged, this,
            &CExamManager::OnSearchDeptChange);
    connect(m_ui->addDepartmentComboBox, &QComboBox::currentIndexChanged, this,
            &CExamManager::OnAddDeptChange);
    connect(m_ui->searchButton, &QPushButton::clicked, this, &CExamManager::OnSearchExaminees);
    connect(m_ui->clearSearchButton, &QPushButton::clicked, this,
            &CExamManager::OnClearSearchFields);
    connect(m_ui->addButton, &QPushButton::clicked, this, &CExamManager::OnAddToRegister);
    connect(m_ui->clearAddButton, &QPushButton::clicked, this, &CExamManager::OnClearAddFields);
    connect(m_ui->importButton, &QPushButton::clicked, this, &CExamManager::OnImportExaminees);
    connect(m_ui->templateButton, &QPushButton::clicked, this,
            &CExamManager::OnOpenExamineeTemplate);
    connect(m_ui->showAllButton, &QPushButton::clicked, this, &CExamManager::OnShowAllExaminees);
    connect(m_ui->clearListButton, &QPushButton::clicked, this, &CExamManager::EmptyExamineeList);
    connect(m_ui->deleteAllButton, &QPushButton::clicked, this,
            &CExamManager::OnDeleteAllExaminees);
    connect(m_ui->examManagementButton, &QPushButton::clicked, this,
            &CExamManager::OnExamManagement);
    connect(m_ui->scoreQueryButton, &QPushButton::clicked, this, &CExamManager::OnScoreQuery);
    connect(m_ui->backButton, &QPushButton::clicked, this, &CExamManager::OnBack);
    connect(m_ui->exitButton, &QPushButton::clicked, this, &CExamManager::OnExit);
}

CExamManager::~CExamManager() = default;

void CExamManager::EmptyExamineeList() {
    m_model->Clear();
}

void CExamManager::OnSearchDeptChange(int index) {
    FillJobs(m_ui->searchJobComboBox, index);
}

void CExamManager::OnAddDeptChange(int index) {
    FillJobs(m_ui->addJobComboBox, index);
}

void CExamManager::FillExamineeList(const std::vector<ExamineeRow>& rows) {
    std::vector<ListRow> shown;
    shown.reserve(rows.size());
    for (const ExamineeRow& row : rows) {
        shown.push_back({{row.number, row.name, row.department, row.job}, row.id});
    }
    m_model->SetRows(std::move(shown));
}

std::optional<std::vector<ExamineeRow>> CExamManager::ReadExaminees(const ExamineeFilter& filter) {
    std::optional<std::vector<ExamineeRow>> rows;
    QString failure;
    // FindExaminees runs inside the database work; the result and failure text are captured by
    // reference and acted on only after the work returns, back on this thread.
    const bool opened = RunDatabaseWork(
        this, QStringLiteral("查询考生"), kPersonnelDb,
        [&](CADOConn& personnel, const WorkProgress&) {
            rows = FindExaminees(personnel, filter);
            if (!rows) {
                failure = WithFailure(QStringLiteral("查询考生失败！"), personnel.FailureText());
            }
        },
        false);
    // The notice is shown only when the connection opened but the query failed; when the work
    // could not run, no rows come back and nothing is shown from here.
    if (opened && !rows) {
        Seam().Notice(failure, kNoticeTitle);
    }
    return rows;
}

void CExamManager::OnSearchExaminees() {
    const ExamineeFilter filter{m_ui->searchNameEdit->text(),
                                m_ui->searchDepartmentComboBox->currentText(),
                                m_ui->searchJobComboBox->currentText()};
    // A search with name, department and job all empty clears the list and asks for a condition;
    // listing everyone is left to OnShowAllExaminees.
    if (filter.IsEmpty()) {
        EmptyExamineeList();
        Seam().Notice(QStringLiteral("查询条件不能为空！"), kReminderTitle);
        return;
    }
    // When the read fails the list keeps what it showed.
    if (const auto rows = ReadExaminees(filter)) {
        FillExamineeList(*rows);
    }
}

void CExamManager::OnShowAllExaminees() {
    // The list is emptied first, so a failed or empty read leaves it empty.
    EmptyExamineeList();
    const auto rows = ReadExaminees(ExamineeFilter());
    if (!rows) {
        return;
    }
    if (rows->empty()) {
        Seam().Notice(QStringLiteral("数据为空！"), kNoticeTitle);
    } else {
        FillExamineeList(*rows);
    }
}

void CExamManager::OnAddToRegister() {
    CADOConn personnel;
    // Without a connection nothing is added.
    if (!ConnectOrSay(personnel, kPersonnelDb)) {
        return;  // the connection has said why
    }
    const AddExamineeResult result = AddExamineeToRegister(
        personnel, m_ui->addNameEdit->text(), m_ui->addDepartmentComboBox->currentText(),
        m_ui->addJobComboBox->currentText());
    // The one result chooses both the message and its title.
    Seam().Notice(AddExamineeMessage(result), AddExamineeTitle(result));
}

void CExamManager::OnImportExaminees() {
    // The listed numbers are stale once the register has been renumbered.
    CImportExaminee::ChooseAndImport(this, [this] { EmptyExamineeList(); });
}

void CExamManager::OnDeleteExamineeRow(int row) {
    bool numbered = false;
    // The row is taken out of the list before the database is touched, so it is gone from the list
    // even when the number cell is no integer or the deletion fails.
    const int number = m_model->Cell(row, kNumberColumn).toInt(&numbered);
    // TakeRows takes a mask as long as the row count, true for each row to remove.
    std::vector<bool> which(static_cast<size_t>(m_model->rowCount()), false);
    which[static_cast<size_t>(row)] = true;
    m_model->TakeRows(which);
    if (!numbered) {
        return;
    }
    bool deleted = false;
    // The deletion renumbers the register: off the screen's thread, in one
    // transaction, so cancelling it leaves the register as it was.
    if (!RunDatabaseWork(
            this, QStringLiteral("删除考生"), kPersonnelDb,
            [&](CADOConn& personnel, const WorkProgress&) {
                deleted = DeleteExamineeByNumber(personnel, number);
            },
            false)) {
        // When the work does not run to the end, the remaining numbers are left unchanged.
        return;
    }
    if (!deleted) {
        Seam().Notice(QStringLiteral("删除考生失败！"), kNoticeTitle);
        return;
    }
    // The register has closed the gap; the listed numbers follow, so a later
    // double-click still deletes the examinee it shows.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        bool ok = false;
        const int listed = m_model->Cell(r, kNumberColumn).toInt(&ok);
        if (ok && listed > number) {
            m_model->SetCell(r, kNumberColumn, QString::number(listed - 1));
        }
    }
}

void CExamManager::OnDeleteAllExaminees() {
    // The list is emptied before anything else, even if nothing ends up deleted.
    EmptyExamineeList();
    CADOConn personnel;
    if (!ConnectOrSay(personnel, kPersonnelDb)) {
        return;
    }
    const int count = CountExaminees(personnel);
    // A negative count is reported as a failed query, zero as an already empty register; neither
    // reaches the question.
    if (count < 1) {
        Seam().Notice(count < 0 ? QStringLiteral("查询考生失败！") : QStringLiteral("考生库已为空"),
                      kNoticeTitle);
        return;
    }
    // Only a "yes" deletes; a failed deletion is reported, a successful one says nothing.
    if (Seam().AskYesNo(QStringLiteral("您确定要删除系统保存的所有考生码?\r\n一旦删除将无法恢复!"),
                        kReminderTitle) &&
        !DeleteAllExaminees(personnel)) {
        Seam().Notice(QStringLiteral("删除考生失败！"), kNoticeTitle);
    }
}

void CExamManager::OnOpenExamineeTemplate() {
    // The template is looked for in the current working directory.
    Seam().OpenWithShell(QDir::current().filePath(QStringLiteral("examinee.xls")));
}

void CExamManager::OnClearSearchFields() {
    m_ui->searchNameEdit->clear();
    // Clearing the department fires OnSearchDeptChange, which empties the job combo; the explicit
    // clear also covers a department that was already unset.
    m_ui->searchDepartmentComboBox->setCurrentIndex(-1);
    m_ui->searchJobComboBox->clear();
}

void CExamManager::OnClearAddFields() {
    m_ui->addDepartmentComboBox->setCurrentIndex(-1);
    m_ui->addJobComboBox->clear();
    m_ui->addNameEdit->clear();
}

void CExamManager::OnExamManagement() {
    // The return arguments bring exam management back to this console.
    GoToScreen(this, ScreenId::ExamManagement, ReturnToArgs(ScreenId::ExamManager));
}

void CExamManager::OnScoreQuery() {
    GoToScreen(this, ScreenId::ScoreQuery);
}

void CExamManager::OnBack() {
    GoToScreen(this, ScreenId::Login);
}

void CExamManager::OnExit() {
    OnExitProgram();
}

bool CExamManager::eventFilter(QObject* watched, QEvent* event) {
    // A left double-click on a row deletes it; one on empty space does nothing.
    if (watched == m_ui->examineeTable->viewport() &&
        event->type() == QEvent::MouseButtonDblClick) {
        const auto* click = static_cast<QMouseEvent*>(event);
        // Left double-clicks are consumed even over empty space, so the table never acts on them;
        // other buttons fall through to QDialog.
        if (click->button() == Qt::LeftButton) {
            // rowAt works in viewport coordinates and gives -1 below the last row.
            const int row = m_ui->examineeTable->rowAt(click->position().toPoint().y());
            if (row >= 0) {
                OnDeleteExamineeRow(row);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CExamManager::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPicture(painter, kWatermarkPicture, QPoint(340, 410));
}
