/*
 * Runs the exam creation screen: a single-choice paper list, a candidate list filled by a
 * department and job query, and a chosen list that examinees are moved into, beside the name, time
 * window, time limit and pass mark fields. Checking a paper looks up its full score, and saving
 * reads that score back from its label. Saving gathers the form and the chosen rows into
 * NewExamForm and Participant values, and lets CheckNewExamForm refuse them before any database
 * work. It then runs SaveNewExam off the screen's thread. m_checking keeps the paper table's
 * itemChanged handler from reacting to the unchecking it does itself.
 */
#include "ccreateexam.h"

#include <QHeaderView>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTableWidget>

#include "data/adoconn.h"
#include "data/clock.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/seals.h"
#include "data/settings_file.h"
#include "exams/exam_creation.h"
#include "exams/examinee_register.h"
#include "look/connect_or_say.h"
#include "look/list_model.h"
#include "look/look.h"
#include "look/progress_run.h"
#include "ui_ccreateexam.h"

namespace {

// Column order of the paper table; LoadPapers appends each row's cells in this order.
enum PaperColumn { kPaperCheck, kPaperName, kPaperSubject, kPaperCount, kPaperScore, kPaperTime };
// Column order shared by both people models; kPersonId holds the examinee id as text.
enum PersonColumn { kPersonCheck, kPersonName, kPersonDepartment, kPersonJob, kPersonId };

const QStringList kPeopleHeaders = {QStringLiteral("选择"), QStringLiteral("姓名"),
                                    QStringLiteral("部门"), QStringLiteral("职务"),
                                    QStringLiteral("eID")};

// The four widths cover the columns up to kPersonJob, which then stretches. The id column is
// hidden, so the job column reaches the right edge.
void SetUpPeopleList(QTableView* list, CListModel* model) {
    list->setModel(model);
    ApplyListLook(list, kPersonCheck);
    const int widths[] = {45, 80, 80, 80};
    for (int column = 0; column < 4; ++column) {
        list->setColumnWidth(column, widths[column]);
    }
    // The examinee's ID travels with the row but is not shown.
    list->setColumnHidden(kPersonId, true);
    list->horizontalHeader()->setStretchLastSection(false);
    list->horizontalHeader()->setSectionResizeMode(kPersonJob, QHeaderView::Stretch);
}

}  // namespace

CCreateExam::CCreateExam(ScreenId returnTo, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::CCreateExam>()),
      m_candidates(new CListModel(kPeopleHeaders, kPersonCheck, this)),
      m_chosen(new CListModel(kPeopleHeaders, kPersonCheck, this)),
      m_returnTo(returnTo) {
    m_ui->setupUi(this);
    // The dialog keeps the size its form was laid out at.
    setFixedSize(size());
    InstallEnterEscapeFilter(this);

    SetListColumns(m_ui->paperTable,
                   {QStringLiteral("选择"), QStringLiteral("试卷名称"), QStringLiteral("科目"),
                    QStringLiteral("总题数"), QStringLiteral("满分"), QStringLiteral("创建时间")},
                   {45, 170, 80, 60, 60, 168}, 0);
    m_ui->paperTable->horizontalHeader()->setStretchLastSection(true);
    m_ui->paperTable->setSelectionMode(QAbstractItemView::SingleSelection);
    SetUpPeopleList(m_ui->candidateTable, m_candidates);
    SetUpPeopleList(m_ui->chosenTable, m_chosen);

    // Start and end both open at the current date and time, to the minute; seconds are dropped.
    const QDateTime now = Now();
    for (QDateEdit* date : {m_ui->startDateEdit, m_ui->endDateEdit}) {
        date->setDate(now.date());
    }
    for (QTimeEdit* time : {m_ui->startTimeEdit, m_ui->endTimeEdit}) {
        time->setTime(QTime(now.time().hour(), now.time().minute()));
    }
    // Time limit and pass mark accept only digits, the empty text included; their values are
    // checked when saving.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    m_ui->timeLimitEdit->setValidator(new QRegularExpressionValidator(digits, this));
    m_ui->passMarkEdit->setValidator(new QRegularExpressionValidator(digits, this));

    m_ui->departmentComboBox->addItems(ReadDepartments());
    // No department is chosen at first, so no job list is loaded until the user picks one.
    m_ui->departmentComboBox->setCurrentIndex(-1);
    // Full score and its caption stay hidden until a paper is checked.
    ShowFullScore(QString());
    LoadPapers();

    connect(m_ui->paperTable, &QTableWidget::itemChanged, this, &CCreateExam::OnPaperItemChanged);
    connect(m_ui->departmentComboBox, &QComboBox::currentIndexChanged, this,
            &CCreateExam::OnDepartmentSelChange);
    connect(m_ui->showButton, &QPushButton::clicked, this, &CCreateExam::OnShowExaminees);
    connect(m_ui->clearConditionsButton, &QPushButton::clicked, this,
            &CCreateExam::OnClearConditions);
    connect(m_ui->checkAllCandidatesButton, &QPushButton::clicked, this,
            [this] { m_candidates->SetAllChecked(true); });
    connect(m_ui->uncheckAllCandidatesButton, &QPushButton::clicked, this,
            [this] { m_candidates->SetAllChecked(false); });
    connect(m_ui->checkAllChosenButton, &QPushButton::clicked, this,
            [this] { m_chosen->SetAllChecked(true); });
    connect(m_ui->uncheckAllChosenButton, &QPushButton::clicked, this,
            [this] { m_chosen->SetAllChecked(false); });
    connect(m_ui->moveButton, &QPushButton::clicked, this, &CCreateExam::OnMoveChecked);
    connect(m_ui->removeChosenButton, &QPushButton::clicked, this, &CCreateExam::OnRemoveChosen);
    connect(m_ui->saveButton, &QPushButton::clicked, this, &CCreateExam::OnSaveExam);
    connect(m_ui->backButton, &QPushButton::clicked, this, &CCreateExam::OnBack);
    connect(m_ui->exitButton, &QPushButton::clicked, this, &CCreateExam::OnExit);
}

CCreateExam::~CCreateExam() = default;

void CCreateExam::LoadPapers() {
    CADOConn questions;
    // On a failed connection ConnectOrSay has already told the user, and the paper list stays
    // empty.
    if (!ConnectOrSay(questions, kQuestionsDb)) {
        return;
    }
    const auto papers = ReadPaperList(questions);
    if (!papers) {
        Seam().Notice(QStringLiteral("读取试卷失败！"), kNoticeTitle);
        return;
    }
    for (const PaperListRow& paper : *papers) {
        // The first cell stays empty for the check box. The name also goes into a tooltip, for
        // names wider than their column.
        const int row =
            AppendListRow(m_ui->paperTable, {QString(), paper.name, paper.subject, paper.totalCount,
                                             paper.fullScore, paper.createdAt});
        m_ui->paperTable->item(row, kPaperName)->setToolTip(paper.name);
    }
}

// An empty text hides the caption too, so no caption shows beside a blank score.
void CCreateExam::ShowFullScore(const QString& text) {
    m_ui->fullScoreLabel->setText(text);
    m_ui->fullScoreCaptionLabel->setVisible(!text.isEmpty());
}

// Makes the check column act like radio buttons: checking one row unchecks the others, and
// m_checking makes the handler ignore the signals those changes raise. The first checked row, if
// any, then gets its full score read; with none, the score is cleared.
void CCreateExam::OnPaperItemChanged(QTableWidgetItem* item) {
    if (m_checking || item->column() != kPaperCheck) {
        return;
    }
    QTableWidget* list = m_ui->paperTable;
    m_checking = true;
    if (item->checkState() == Qt::Checked) {
        for (int row = 0; row < list->rowCount(); ++row) {
            if (row != item->row()) {
                SetRowChecked(list, row, false);
            }
        }
    }
    m_checking = false;

    int checked = -1;
    for (int row = 0; row < list->rowCount() && checked < 0; ++row) {
        if (IsRowChecked(list, row)) {
            checked = row;
        }
    }
    if (checked < 0) {
        ShowFullScore(QString());
        return;
    }
    CADOConn questions;
    if (!ConnectOrSay(questions, kQuestionsDb)) {
        ShowFullScore(QString());
        return;
    }
    // The paper is looked up by its name. A tampered paper stops with the tamper box instead of
    // showing a score.
    const PaperScore score = CheckedPaperScore(questions, list->item(checked, kPaperName)->text());
    switch (score.status) {
        case PaperScore::Status::Ok:
            ShowFullScore(score.text);
            return;
        case PaperScore::Status::Tampered:
            TamperStopWithBox(kPaperTamperedText);
            return;
        case PaperScore::Status::Failed:
            ShowFullScore(QString());
            Seam().Notice(QStringLiteral("读取试卷失败！"), kNoticeTitle);
            return;
    }
}

// The job list depends on the department index; index -1 just leaves the job box empty.
void CCreateExam::OnDepartmentSelChange(int index) {
    m_ui->jobComboBox->clear();
    if (index >= 0) {
        m_ui->jobComboBox->addItems(ReadJobs(index));
    }
    m_ui->jobComboBox->setCurrentIndex(-1);
}

void CCreateExam::OnShowExaminees() {
    // The first filter field is left empty; only department and job come from the screen.
    const ExamineeFilter filter{QString(), m_ui->departmentComboBox->currentText(),
                                m_ui->jobComboBox->currentText()};
    // With neither department nor job set, the candidate list is emptied so no earlier result
    // stays on show.
    if (filter.IsEmpty()) {
        m_candidates->Clear();
        Seam().Notice(QStringLiteral("查询条件不能为空！"), kReminderTitle);
        return;
    }
    std::optional<std::vector<ExamineeRow>> rows;
    QString failure;
    // When RunDatabaseWork returns false, the screen returns without a notice of its own.
    const bool opened = RunDatabaseWork(
        this, QStringLiteral("查询考生"), kPersonnelDb,
        [&](CADOConn& personnel, const WorkProgress&) {
            rows = FindExaminees(personnel, filter);
            if (!rows) {
                // The failure text is built inside the work, while the connection's failure text
                // can still be read.
                failure = WithFailure(QStringLiteral("查询考生失败！"), personnel.FailureText());
            }
        },
        false);
    if (!opened) {
        return;
    }
    if (!rows) {
        Seam().Notice(failure, kNoticeTitle);
        return;
    }
    if (rows->empty()) {
        Seam().Notice(QStringLiteral("找不到要查询的考生！"), kReminderTitle);
        return;
    }
    std::vector<ListRow> shown;
    shown.reserve(rows->size());
    for (const ExamineeRow& row : *rows) {
        // Each row carries the examinee id twice, as the hidden cell's text and as its row id; the
        // first cell is the empty check cell.
        shown.push_back(
            {{QString(), row.name, row.department, row.job, QString::number(row.id)}, row.id});
    }
    m_candidates->SetRows(std::move(shown));
    // The conditions are cleared only after a query that found people, so a failed or empty query
    // leaves them to be corrected.
    OnClearConditions();
}

void CCreateExam::OnClearConditions() {
    m_ui->departmentComboBox->setCurrentIndex(-1);
    m_ui->jobComboBox->clear();
}

void CCreateExam::OnMoveChecked() {
    // The checked rows arrive, unchecked, behind those chosen before, in their
    // former order; nobody is kept from being chosen twice. One pass over
    // each list, however many rows move.
    m_chosen->AppendRows(m_candidates->TakeRows(m_candidates->CheckedFlags()));
}

// A row leaves the chosen list when it is checked or selected. Selected row numbers index straight
// into the flags, which have one entry per row.
void CCreateExam::OnRemoveChosen() {
    std::vector<bool> which = m_chosen->CheckedFlags();
    for (const QModelIndex& selected : m_ui->chosenTable->selectionModel()->selectedRows()) {
        which[static_cast<size_t>(selected.row())] = true;
    }
    m_chosen->TakeRows(which);
}

void CCreateExam::OnSaveExam() {
    NewExamForm form;
    form.examName = m_ui->examNameEdit->text();
    form.timeLimit = m_ui->timeLimitEdit->text();
    form.passMark = m_ui->passMarkEdit->text();
    // The full score is read from the label, so it is whatever the last paper check showed.
    form.fullScore = m_ui->fullScoreLabel->text();
    form.startDate = m_ui->startDateEdit->date();
    form.startTime = m_ui->startTimeEdit->time();
    form.endDate = m_ui->endDateEdit->date();
    form.endTime = m_ui->endTimeEdit->time();
    const QTableWidget* papers = m_ui->paperTable;
    // The first checked paper is taken, and the loop stops once a name is found. With no paper
    // checked, paperName stays empty.
    for (int row = 0; row < papers->rowCount() && form.paperName.isEmpty(); ++row) {
        if (IsRowChecked(papers, row)) {
            form.paperName = papers->item(row, kPaperName)->text();
        }
    }
    std::vector<Participant> participants;
    participants.reserve(m_chosen->Rows().size());
    for (const ListRow& row : m_chosen->Rows()) {
        // Name, department and job come from the visible cells, and the id from the row itself.
        participants.push_back({row.cells.value(kPersonName), row.cells.value(kPersonDepartment),
                                row.cells.value(kPersonJob), row.id});
    }

    // The form's own checks need no database.
    const QString refusal = CheckNewExamForm(form);
    if (!refusal.isEmpty()) {
        Seam().Notice(refusal, kNoticeTitle);
        return;
    }
    // Thousands of participants take a while: off the screen's thread, in one
    // transaction.
    SaveExamResult result;
    if (!RunDatabaseWork(
            this, QStringLiteral("创建考试"), kPersonnelDb,
            [&](CADOConn& personnel, const WorkProgress&) {
                result = SaveNewExam(personnel, form, participants);
            },
            false)) {
        return;
    }
    // The result's message is shown whether or not the exam was saved.
    Seam().Notice(result.message, kNoticeTitle);
    if (!result.Saved()) {
        return;
    }
    // The paper, its full score and the times stay for the next exam.
    m_candidates->Clear();
    m_chosen->Clear();
    m_ui->examNameEdit->clear();
    m_ui->timeLimitEdit->clear();
    m_ui->passMarkEdit->clear();
    OnClearConditions();
}

void CCreateExam::OnBack() {
    // Exam management gets the console this screen was opened for, so its own back button leads
    // there.
    GoToScreen(this, ScreenId::ExamManagement, ReturnToArgs(m_returnTo));
}

void CCreateExam::OnExit() {
    OnExitProgram();
}

// Only the watermark is painted, at a fixed place on the fixed-size dialog.
void CCreateExam::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPicture(painter, kWatermarkPicture, QRect(530, 5, 200, 133));
}
