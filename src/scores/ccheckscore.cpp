#include "ccheckscore.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>
#include <algorithm>

#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/seals.h"
#include "data/settings_file.h"
#include "look/connect_or_say.h"
#include "look/look.h"
#include "look/navigation.h"
#include "scores/answer_sheet.h"
#include "scores/canswersheet.h"
#include "scores/citemanalysis.h"
#include "scores/item_analysis.h"
#include "scores/results_xlsx.h"
#include "ui_ccheckscore.h"

namespace {

// The stored exam time needs more room than a date; the exam name takes
// what is left.
constexpr int kColumnWidths[kResultColumnCount] = {45, 45, 100, 120, 110, 60,
                                                   42, 84, 160, 180, 0,   0};

}  // namespace

CCheckScore::CCheckScore(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CCheckScore>()) {
    m_ui->setupUi(this);
    setFixedSize(size());
    InstallEnterEscapeFilter(this);

    QTableWidget* list = m_ui->resultTable;
    list->setColumnCount(kResultColumnCount);
    list->setHorizontalHeaderLabels(ResultHeaders());
    ApplyListLook(list, kResultCheckColumn);
    for (int column = 0; column < kResultColumnCount; ++column) {
        list->setColumnWidth(column, kColumnWidths[column]);
    }
    // Paper name and paper time travel with a row but are not shown.
    list->setColumnHidden(kResultPaperNameColumn, true);
    list->setColumnHidden(kResultPaperTimeColumn, true);
    list->horizontalHeader()->setStretchLastSection(true);

    SetAccentButton(m_ui->exportButton);

    m_ui->departmentComboBox->addItems(ReadDepartments());
    m_ui->departmentComboBox->setCurrentIndex(-1);
    {
        CADOConn personnel;
        if (ConnectOrSay(personnel, kPersonnelDb)) {
            m_ui->examNameComboBox->addItems(ResultExamNames(personnel));
        }
    }
    m_ui->examNameComboBox->setCurrentIndex(-1);
    m_ui->backButton->setEnabled(IsScreenAvailable(ScreenId::ExamManager));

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

void CCheckScore::OnSelChangeDepartment(int index) {
    m_ui->jobComboBox->clear();
    if (index >= 0) {
        m_ui->jobComboBox->addItems(ReadJobs(index));
    }
    m_ui->jobComboBox->setCurrentIndex(-1);
}

void CCheckScore::EmptyList() {
    m_ui->resultTable->setRowCount(0);
    m_rows.clear();
}

void CCheckScore::ShowListing(const ResultListing& listing) {
    switch (listing.outcome) {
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
    QTableWidget* list = m_ui->resultTable;
    list->setUpdatesEnabled(false);
    list->setRowCount(0);
    for (const ResultRow& row : listing.rows) {
        const int at = AppendListRow(list, row.cells, kResultCheckColumn);
        list->item(at, kResultExamNameColumn)->setToolTip(row.Cell(kResultExamNameColumn));
    }
    list->setUpdatesEnabled(true);
    m_rows = listing.rows;
}

void CCheckScore::OnQuery() {
    EmptyList();
    ScoreConditions conditions;
    conditions.name = m_ui->nameEdit->text();
    conditions.department = m_ui->departmentComboBox->currentText();
    conditions.job = m_ui->jobComboBox->currentText();
    conditions.examName = m_ui->examNameComboBox->currentText();
    CADOConn personnel;
    if (!ConnectOrSay(personnel, kPersonnelDb)) {
        return;  // the connection has said why
    }
    ShowListing(QueryResults(personnel, conditions));
}

void CCheckScore::OnShowAll() {
    EmptyList();
    CADOConn personnel;
    if (!ConnectOrSay(personnel, kPersonnelDb)) {
        return;
    }
    ShowListing(ListAllResults(personnel));
}

void CCheckScore::OnClearOptions() {
    m_ui->nameEdit->clear();
    m_ui->departmentComboBox->setCurrentIndex(-1);
    m_ui->jobComboBox->clear();
    m_ui->jobComboBox->setCurrentIndex(-1);
    m_ui->examNameComboBox->setCurrentIndex(-1);
}

void CCheckScore::SetAllChecked(bool checked) {
    for (int row = 0; row < m_ui->resultTable->rowCount(); ++row) {
        SetRowChecked(m_ui->resultTable, row, checked, kResultCheckColumn);
    }
}

void CCheckScore::OnCheckAll() {
    SetAllChecked(true);
}

void CCheckScore::OnUncheckAll() {
    SetAllChecked(false);
}

void CCheckScore::OnExport() {
    std::vector<bool> checked;
    for (int row = 0; row < m_ui->resultTable->rowCount(); ++row) {
        checked.push_back(IsRowChecked(m_ui->resultTable, row, kResultCheckColumn));
    }
    // Every row is unchecked once looked at, so the next export carries only
    // the rows checked then.
    SetAllChecked(false);
    ScoreSheetData data;
    const ExportOutcome outcome =
        CollectSheetData(m_rows, checked, m_ui->showDurationsCheckBox->isChecked(), &data);
    if (outcome != ExportOutcome::Exported) {
        Seam().Notice(ExportRefusalText(outcome), kNoticeTitle);
        return;
    }
    GoToScreen(this, ScreenId::ScoreSheet, data.ToArgs());
}

void CCheckScore::OnExportExcel() {
    if (m_rows.empty()) {
        Seam().Notice(QStringLiteral("考生信息不能为空！"), kNoticeTitle);
        return;
    }
    QString path = Seam().SaveFileName(QStringLiteral("导出Excel"), QStringLiteral("考生成绩.xlsx"),
                                       QStringLiteral("Excel工作簿(*.xlsx)"));
    if (path.isEmpty()) {
        return;
    }
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".xlsx");
    }
    QString error;
    if (!ExportResultsXlsx(path, m_rows, &error)) {
        Seam().Notice(error, kNoticeTitle);
        return;
    }
    Seam().Notice(
        QStringLiteral("已导出%1条成绩到%2").arg(m_rows.size()).arg(QFileInfo(path).fileName()),
        kNoticeTitle);
}

qint64 CCheckScore::ChosenResultId() const {
    const int rows = std::min(m_ui->resultTable->rowCount(), static_cast<int>(m_rows.size()));
    for (int row = 0; row < rows; ++row) {
        if (IsRowChecked(m_ui->resultTable, row, kResultCheckColumn)) {
            return m_rows[static_cast<size_t>(row)].id;
        }
    }
    const int current = m_ui->resultTable->currentRow();
    return current >= 0 && current < rows ? m_rows[static_cast<size_t>(current)].id : 0;
}

void CCheckScore::OnItemAnalysis() {
    qint64 examNo = 0;
    {
        CADOConn personnel;
        if (!ConnectOrSay(personnel, kPersonnelDb)) {
            return;
        }
        examNo =
            ChooseAnalysedExam(personnel, ChosenResultId(), m_ui->examNameComboBox->currentText());
    }
    if (examNo == 0) {
        Seam().Notice(QStringLiteral("考生成绩记录为空！"), kNoticeTitle);
        return;
    }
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
    if (sheet.status != SheetStatus::Shown) {
        const QString text = SheetRefusalText(sheet.status);
        Seam().Notice(sheet.status == SheetStatus::Failed ? WithDataFailure(text) : text,
                      kNoticeTitle);
        return;
    }
    CAnswerSheet view(std::move(sheet), this);
    view.exec();
}

void CCheckScore::OnBack() {
    GoToScreen(this, ScreenId::ExamManager);
}

void CCheckScore::OnExit() {
    OnExitProgram();
}

void CCheckScore::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPicture(painter, kWatermarkPicture, QRect(650, 10, 200, 133));
}
