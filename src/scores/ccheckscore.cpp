/*
 * Score query screen. It fills the filters, runs a filtered or full listing through RunQuery, and
 * hands the resulting ResultTable to the CResultListModel that the table shows. Every later action
 * reads back from that model: the exports take its rows, while item analysis and the answer sheet
 * use ChosenResultId. Outcomes other than Listed never reach the model; each becomes a notice or,
 * for tampering, a tamper stop. Leaving the screen goes through GoToScreen, with arguments built
 * from the checked rows or from a bank question chosen in the analysis.
 */
#include "ccheckscore.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QTableView>

#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/seals.h"
#include "data/settings_file.h"
#include "look/connect_or_say.h"
#include "look/look.h"
#include "look/navigation.h"
#include "look/progress_run.h"
#include "scores/answer_sheet.h"
#include "scores/canswersheet.h"
#include "scores/citemanalysis.h"
#include "scores/item_analysis.h"
#include "scores/result_list_model.h"
#include "scores/results_xlsx.h"
#include "ui_ccheckscore.h"

namespace {

// The stored exam time needs more room than a date; the exam name takes
// what is left.
constexpr int kColumnWidths[kResultColumnCount] = {45, 45, 100, 120, 110, 60,
                                                   42, 84, 160, 180, 0,   0};

}  // namespace

CCheckScore::CCheckScore(QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::CCheckScore>()),
      m_model(new CResultListModel(this)) {
    m_ui->setupUi(this);
    // The size reached after setupUi is fixed, so the screen cannot be resized.
    setFixedSize(size());
    InstallEnterEscapeFilter(this);

    QTableView* list = m_ui->resultTable;
    list->setModel(m_model);
    ApplyListLook(list, kResultCheckColumn);
    // The loop relies on kColumnWidths having exactly kResultColumnCount entries, which its
    // declared size ensures.
    for (int column = 0; column < kResultColumnCount; ++column) {
        list->setColumnWidth(column, kColumnWidths[column]);
    }
    // Paper name and paper time travel with a row but are not shown.
    list->setColumnHidden(kResultPaperNameColumn, true);
    list->setColumnHidden(kResultPaperTimeColumn, true);
    list->horizontalHeader()->setStretchLastSection(true);

    SetAccentButton(m_ui->exportButton);

    m_ui->departmentComboBox->addItems(ReadDepartments());
    // With index -1 no department is chosen and the combo starts blank instead of at the first
    // entry.
    m_ui->departmentComboBox->setCurrentIndex(-1);
    {
        // The connection lives only in this block. If it cannot be opened, the exam list stays
        // empty and the screen still opens.
        CADOConn personnel;
        if (ConnectOrSay(personnel, kPersonnelDb)) {
            m_ui->examNameComboBox->addItems(ResultExamNames(personnel));
        }
    }
    m_ui->examNameComboBox->setCurrentIndex(-1);
    m_ui->backButton->setEnabled(IsScreenAvailable(ScreenId::ExamManager));

    // These are connected after the initial setCurrentIndex(-1) calls, so that setup does not run
    // OnSelChangeDepartment.
    connect(m_ui->departmentComboBox, &QComboBox::currentIndexChanged, this,
            &CCheckScore::OnSelChangeDepartment);
    connect(m_ui->queryButton, &QPushButton::clicked, this, &CCheckScore::OnQuery);
    connect(m_ui->clearButton, &QPushButton::clicked, this, &CCheckScore::OnClearOptions);
    connect(m_ui->showAllButton, &QPushButton::clicked, this, &CCheckScore::OnShowAll);
    connect(m_ui->checkAllButton, &QPushButton::clicked, this, &CCheckScore::OnCheckAll);
    connect(m_ui->uncheckAllButton, &QPushButton::clicked, this, &CCheckScore::OnUncheckAll);
    connect(m_ui->exportButton, &QPushButton::clicked, this, &CCheckScore::OnExport);
    connect(m_ui->exportExcelButton, &QPushButton::clicked, this, &CCheckScore::OnExportExcel);
    connect(m_ui->analysisButton, &QPushButton::clicked, this, &CCheckScore::OnItemAnalysis);
    connect(m_ui->answerSheetButton, &QPushButton::clicked, this, &CCheckScore::OnAnswerSheet);
    connect(m_ui->backButton, &QPushButton::clicked, this, &CCheckScore::OnBack);
    connect(m_ui->exitButton, &QPushButton::clicked, this, &CCheckScore::OnExit);
}

CCheckScore::~CCheckScore() = default;

// Rebuilds the job list for the chosen department. Index -1, a cleared choice, leaves the list
// empty. ReadJobs gets the department's position rather than its text, so the combo must keep the
// order that ReadDepartments gave it.
void CCheckScore::OnSelChangeDepartment(int index) {
    m_ui->jobComboBox->clear();
    if (index >= 0) {
        m_ui->jobComboBox->addItems(ReadJobs(index));
    }
    m_ui->jobComboBox->setCurrentIndex(-1);
}

void CCheckScore::EmptyList() {
    m_model->Clear();
}

void CCheckScore::RunQuery(
    const QString& title,
    const std::function<ListOutcome(CADOConn&, const ResultSink&, const QueryProgress&)>& query) {
    // The list is emptied first, so a cancelled or refused query leaves an empty list rather than
    // the previous results.
    EmptyList();
    // Cancelled is what ShowListing receives if the work never assigns an outcome.
    ListOutcome outcome = ListOutcome::Cancelled;
    ResultTable rows;
    const bool opened = RunDatabaseWork(
        this, title, kPersonnelDb, [&](CADOConn& personnel, const WorkProgress& progress) {
            // Each row is held compactly as soon as it is read, off the
            // screen's thread: the list never holds a result twice.
            outcome = query(
                personnel, [&rows](ResultRow&& row) { rows.Append(std::move(row)); },
                [&progress](qint64 done, qint64 total) {
                    // The counts are narrowed to int for the progress callback, and its return
                    // value is handed back to the query.
                    return progress(QStringLiteral("正在核对成绩……"), int(done), int(total));
                });
            // Rows gathered before a failure or a cancel are dropped, so the model only ever gets
            // a complete listing.
            if (outcome != ListOutcome::Listed) {
                rows = ResultTable();
            }
        });
    // When RunDatabaseWork returns false nothing is shown and the list stays empty.
    if (opened) {
        ShowListing(outcome, std::move(rows));
    }
}

void CCheckScore::ShowListing(ListOutcome outcome, ResultTable rows) {
    // Only Listed falls through to the model. Every other outcome returns after its notice,
    // leaving the list as EmptyList left it.
    switch (outcome) {
        case ListOutcome::Cancelled:
            return;
        case ListOutcome::Tampered:
            TamperStop(kDatabaseTamperedText, 6);
            return;
        case ListOutcome::NoResults:
            Seam().Notice(QStringLiteral("考生成绩记录为空！"), kNoticeTitle);
            return;
        case ListOutcome::NoConditions:
            Seam().Notice(QStringLiteral("查询条件不能为空！"), kReminderTitle);
            return;
        case ListOutcome::NotFound:
            Seam().Notice(QStringLiteral("找不到考生成绩记录！"), kNoticeTitle);
            return;
        case ListOutcome::Failed:
            Seam().Notice(QStringLiteral("查询成绩失败！"), kNoticeTitle);
            return;
        case ListOutcome::Listed:
            break;
    }
    m_model->SetTable(std::move(rows));
}

void CCheckScore::OnQuery() {
    // The filters are read here, on the screen's thread, and copied into the lambda, so the query
    // never touches the widgets.
    ScoreConditions conditions;
    conditions.name = m_ui->nameEdit->text();
    conditions.department = m_ui->departmentComboBox->currentText();
    conditions.job = m_ui->jobComboBox->currentText();
    conditions.examName = m_ui->examNameComboBox->currentText();
    RunQuery(QStringLiteral("查询成绩"), [conditions](CADOConn& personnel, const ResultSink& take,
                                                      const QueryProgress& progress) {
        return QueryResults(personnel, conditions, take, progress);
    });
}

void CCheckScore::OnShowAll() {
    RunQuery(QStringLiteral("显示全部成绩"),
             [](CADOConn& personnel, const ResultSink& take, const QueryProgress& progress) {
                 return ListAllResults(personnel, take, progress);
             });
}

void CCheckScore::OnClearOptions() {
    m_ui->nameEdit->clear();
    m_ui->departmentComboBox->setCurrentIndex(-1);
    // The job list is cleared directly because setting the department to -1 sends no change signal
    // when no department was chosen.
    m_ui->jobComboBox->clear();
    m_ui->jobComboBox->setCurrentIndex(-1);
    m_ui->examNameComboBox->setCurrentIndex(-1);
}

void CCheckScore::SetAllChecked(bool checked) {
    m_model->SetAllChecked(checked);
}

void CCheckScore::OnCheckAll() {
    SetAllChecked(true);
}

void CCheckScore::OnUncheckAll() {
    SetAllChecked(false);
}

void CCheckScore::OnExport() {
    // The checked rows are all the export looks at; with none checked, one
    // unchecked row stands for the list, so that the refusal is the same.
    std::vector<ResultRow> rows = m_model->Rows(true);
    // Each collected row is marked as truly checked; the row added below is the only one marked
    // false.
    std::vector<bool> checked(rows.size(), true);
    // With an empty model both vectors stay empty, and CollectSheetData decides what that means.
    if (rows.empty() && m_model->rowCount() > 0) {
        rows.push_back(m_model->Table().Row(0));
        checked.push_back(false);
    }
    // Every row is unchecked once looked at, so the next export carries only
    // the rows checked then.
    SetAllChecked(false);
    ScoreSheetData data;
    const ExportOutcome outcome =
        CollectSheetData(rows, checked, m_ui->showDurationsCheckBox->isChecked(), &data);
    if (outcome != ExportOutcome::Exported) {
        Seam().Notice(ExportRefusalText(outcome), kNoticeTitle);
        return;
    }
    // The score sheet screen receives the collected sheet as arguments.
    GoToScreen(this, ScreenId::ScoreSheet, data.ToArgs());
}

void CCheckScore::OnExportExcel() {
    // An empty list is refused before any file dialog opens.
    if (m_model->rowCount() == 0) {
        Seam().Notice(QStringLiteral("考生信息不能为空！"), kNoticeTitle);
        return;
    }
    QString path = Seam().SaveFileName(QStringLiteral("导出Excel"), QStringLiteral("考生成绩.xlsx"),
                                       QStringLiteral("Excel工作簿(*.xlsx)"));
    if (path.isEmpty()) {
        return;
    }
    // The suffix is added unless it is already present in any letter case.
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".xlsx");
    }
    QString error;
    // Rows is called without the true that OnExport passes, and the count in the success notice is
    // the number of rows handed to the writer.
    const std::vector<ResultRow> rows = m_model->Rows();
    if (!ExportResultsXlsx(path, rows, &error)) {
        Seam().Notice(error, kNoticeTitle);
        return;
    }
    Seam().Notice(
        QStringLiteral("已导出%1条成绩到%2").arg(rows.size()).arg(QFileInfo(path).fileName()),
        kNoticeTitle);
}

qint64 CCheckScore::ChosenResultId() const {
    const ResultTable& table = m_model->Table();
    // The table is scanned in order, so the lowest checked row wins. For example, with rows 2 and
    // 5 checked and row 5 current, row 2's Id is returned.
    for (int row = 0; row < table.Size(); ++row) {
        if (m_model->IsChecked(row)) {
            return table.Id(row);
        }
    }
    const QModelIndex current = m_ui->resultTable->selectionModel()->currentIndex();
    // Callers treat 0 as no result chosen.
    return current.isValid() ? table.Id(current.row()) : 0;
}

void CCheckScore::OnItemAnalysis() {
    qint64 examNo = 0;
    {
        CADOConn personnel;
        if (!ConnectOrSay(personnel, kPersonnelDb)) {
            return;
        }
        // The chosen result and the exam filter's text are passed on, and 0 back means there is no
        // exam to analyse.
        examNo =
            ChooseAnalysedExam(personnel, ChosenResultId(), m_ui->examNameComboBox->currentText());
    }
    if (examNo == 0) {
        Seam().Notice(QStringLiteral("考生成绩记录为空！"), kNoticeTitle);
        return;
    }
    // exec is modal, so the bank question can only be read once the dialog has closed.
    CItemAnalysis analysis(examNo, this);
    analysis.exec();
    // A question opened in the bank leads there.
    if (const qint64 question = analysis.BankQuestionToOpen()) {
        GoToScreen(this, ScreenId::QuestionBank, {{kQuestionIdArg, question}});
    }
}

void CCheckScore::OnAnswerSheet() {
    const qint64 resultId = ChosenResultId();
    if (resultId == 0) {
        Seam().Notice(QStringLiteral("请选择一条成绩！"), kNoticeTitle);
        return;
    }
    AnswerSheet sheet;
    {
        CADOConn personnel;
        if (!ConnectOrSay(personnel, kPersonnelDb)) {
            return;
        }
        CADOConn questions;
        const bool bank = questions.ConnectQuietly(kQuestionsDb);
        sheet = ReadAnswerSheet(personnel, bank ? &questions : nullptr, resultId);
    }
    if (sheet.status == SheetStatus::Tampered) {
        TamperStop(kDatabaseTamperedText, 6);
        return;
    }
    // Failed statuses get the data-failure wording added to their refusal text; other statuses
    // show their text unchanged.
    if (sheet.status != SheetStatus::Shown) {
        const QString text = SheetRefusalText(sheet.status);
        Seam().Notice(sheet.status == SheetStatus::Failed ? WithDataFailure(text) : text,
                      kNoticeTitle);
        return;
    }
    // The sheet is moved into the modal view, which owns it from then on.
    CAnswerSheet view(std::move(sheet), this);
    view.exec();
}

void CCheckScore::OnBack() {
    GoToScreen(this, ScreenId::ExamManager);
}

void CCheckScore::OnExit() {
    OnExitProgram();
}

// Only the watermark is painted, at a fixed rectangle in the dialog's coordinates. The event
// argument is unused.
void CCheckScore::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPicture(painter, kWatermarkPicture, QRect(650, 10, 200, 133));
}
