/*
 * Exam entry screen: the examinee picks a department and job, types a name and queries the open
 * exams. The query runs through RunDatabaseWork, which calls QueryOpenExams. On success it fills
 * the list and remembers the name, department and job the query was run for. The list's check
 * handler keeps at most one row checked. Entering passes the checked row's exam number and name,
 * with the remembered identity, to EnterExam. Depending on the outcome the screen goes to the
 * taking screen with the ticket, shows a refusal or failure, or ends the program.
 */
#include "cexamlogin.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>

#include "data/adoconn.h"
#include "data/clock.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/seals.h"
#include "data/settings_file.h"
#include "look/connect_or_say.h"
#include "look/look.h"
#include "look/navigation.h"
#include "look/progress_run.h"
#include "taking/entry.h"
#include "taking/exam_ticket.h"
#include "ui_cexamlogin.h"

namespace {

// Column indexes of the exam list; they must match the header order set in the constructor.
enum ExamColumn { kCheckColumn, kNumberColumn, kNameColumn, kStartColumn, kEndColumn };

// Entering with no exam arranged at all does nothing, not even the reminder.
bool AnyExamArranged() {
    CADOConn personnel;
    // A failed connection counts as no exam arranged, so no reminder follows.
    if (!ConnectOrSay(personnel, kPersonnelDb)) {
        return false;
    }
    const CRecordset rows =
        personnel.Query(QStringLiteral("select count(*) as n from ExamArrange"));
    // A query that did not open also gives false.
    return rows.IsOpen() && rows.GetInt(QStringLiteral("n")) > 0;
}

}  // namespace

CExamLogin::CExamLogin(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CExamLogin>()) {
    m_ui->setupUi(this);
    setFixedSize(size());
    InstallEnterEscapeFilter(this);

    QTableWidget* list = m_ui->examTable;
    list->setColumnCount(5);
    list->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("考试号"),
                                     QStringLiteral("考试名称"), QStringLiteral("开始时间"),
                                     QStringLiteral("结束时间")});
    ApplyListLook(list, kCheckColumn);
    // Widths in ExamColumn order; the last column also stretches to fill the table.
    const int widths[] = {45, 60, 255, 168, 168};
    for (int column = 0; column < 5; ++column) {
        list->setColumnWidth(column, widths[column]);
    }
    list->horizontalHeader()->setStretchLastSection(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);

    // Entering is the one step that matters here: it gets the accent.
    SetAccentButton(m_ui->enterButton);

    m_ui->departmentComboBox->addItems(ReadDepartments());
    // Resetting to no department happens before the signal is connected, so it does not load jobs.
    m_ui->departmentComboBox->setCurrentIndex(-1);

    connect(m_ui->departmentComboBox, &QComboBox::currentIndexChanged, this,
            &CExamLogin::OnSelChangeDepartment);
    connect(list, &QTableWidget::itemChanged, this, &CExamLogin::OnExamListItemChanged);
    connect(m_ui->clearButton, &QPushButton::clicked, this, &CExamLogin::OnClearOptions);
    connect(m_ui->queryButton, &QPushButton::clicked, this, &CExamLogin::OnQueryExams);
    connect(m_ui->enterButton, &QPushButton::clicked, this, &CExamLogin::OnEnterExam);
    connect(m_ui->backButton, &QPushButton::clicked, this, &CExamLogin::OnBack);
    connect(m_ui->exitButton, &QPushButton::clicked, this, &CExamLogin::OnExit);
}

CExamLogin::~CExamLogin() = default;

// The jobs are reloaded for the chosen department; a cleared department (-1) leaves the job list
// empty, and the job is always reset to none.
void CExamLogin::OnSelChangeDepartment(int index) {
    m_ui->jobComboBox->clear();
    if (index >= 0) {
        m_ui->jobComboBox->addItems(ReadJobs(index));
    }
    m_ui->jobComboBox->setCurrentIndex(-1);
}

// Checking a row unchecks every other row. The unchecks raise itemChanged again, but in the
// unchecked state, so they return at the first test.
void CExamLogin::OnExamListItemChanged(QTableWidgetItem* item) {
    if (item->column() != kCheckColumn || item->checkState() != Qt::Checked) {
        return;
    }
    QTableWidget* list = m_ui->examTable;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (row != item->row() && IsRowChecked(list, row, kCheckColumn)) {
            SetRowChecked(list, row, false, kCheckColumn);
        }
    }
}

// Only the inputs are cleared; the listed exams and the remembered identity stay.
void CExamLogin::OnClearOptions() {
    m_ui->departmentComboBox->setCurrentIndex(-1);
    m_ui->jobComboBox->setCurrentIndex(-1);
    m_ui->examineeNameEdit->clear();
}

// The list and the identity go together, so a refused or failed query leaves nothing to enter.
void CExamLogin::EmptyList() {
    m_ui->examTable->setRowCount(0);
    m_strExamineeName.clear();
    m_department.clear();
    m_job.clear();
}

void CExamLogin::OnQueryExams() {
    EmptyList();
    // One moment is read before the work, and every exam is judged against it.
    const QDateTime now = Now();
    const QString department = m_ui->departmentComboBox->currentText();
    const QString job = m_ui->jobComboBox->currentText();
    const QString name = m_ui->examineeNameEdit->text();
    // All three inputs are required before anything is read.
    if (name.isEmpty() || department.isEmpty() || job.isEmpty()) {
        Seam().Notice(QStringLiteral("查询信息不能有空格！"), kReminderTitle);
        return;
    }

    // Every participant's seal is checked: off the screen's thread.
    ClearDataFailure();
    EntryQueryResult result;
    QString failure;
    if (!RunDatabaseWork(
            this, QStringLiteral("查询考试"), kPersonnelDb,
            [&](CADOConn& personnel, const WorkProgress&) {
                result = QueryOpenExams(personnel, name, department, job, now);
                failure = personnel.FailureText();
            },
            false)) {
        // When the work does not complete, nothing is listed.
        return;
    }
    // Tampering is checked before failure, so a broken seal stops the program even if something
    // else failed too.
    if (result.tampered) {
        TamperStop(kDatabaseTamperedText, 6);
        return;
    }
    if (result.failed) {
        Seam().Notice(WithFailure(QStringLiteral("查询考试失败！"), failure), kNoticeTitle);
        return;
    }
    // The identity is remembered only after a successful query; OnEnterExam uses it rather than
    // the inputs.
    m_strExamineeName = name;
    m_department = department;
    m_job = job;
    for (const OpenExam& exam : result.exams) {
        const int row = AppendListRow(
            m_ui->examTable,
            {QString(), QString::number(exam.examNo), exam.examName, exam.start, exam.end},
            kCheckColumn);
        // The full name is in the tooltip in case the column is too narrow to show it.
        m_ui->examTable->item(row, kNameColumn)->setToolTip(exam.examName);
    }
}

void CExamLogin::OnEnterExam() {
    const QTableWidget* list = m_ui->examTable;
    // The loop stops at the first checked row.
    int checked = -1;
    for (int row = 0; row < list->rowCount() && checked < 0; ++row) {
        if (IsRowChecked(list, row, kCheckColumn)) {
            checked = row;
        }
    }
    if (checked < 0) {
        // With nothing checked, the reminder is shown only when an exam is arranged at all.
        if (AnyExamArranged()) {
            Seam().Notice(QStringLiteral("请选择考试！"), kNoticeTitle);
        }
        return;
    }

    // The exam number is read back from the list's text.
    const qint64 examNo = list->item(checked, kNumberColumn)->text().toLongLong();
    const QString examName = list->item(checked, kNameColumn)->text();
    ExamTicket ticket;
    QString refusal;
    ClearDataFailure();
    // The identity from the query is used, so editing the inputs after listing does not change who
    // enters.
    const EnterResult result = EnterExam(examNo, examName, m_strExamineeName, m_department, m_job,
                                         Now(), &ticket, &refusal);
    switch (result) {
        case EnterResult::Entered:
            // The ticket's arguments carry everything the taking screen needs.
            GoToScreen(this, ScreenId::ExamTaking, ticket.ToArgs());
            return;
        case EnterResult::Resumed:
            // A resumed exam first shows where it stood, then opens like a new one.
            Seam().Notice(ResumeNoticeText(ticket), kNoticeTitle);
            GoToScreen(this, ScreenId::ExamTaking, ticket.ToArgs());
            return;
        case EnterResult::Failed:
            Seam().Notice(WithDataFailure(QStringLiteral("进入考试失败！")), kNoticeTitle);
            return;
        case EnterResult::Shortage:
            // The bank cannot give this exam: said, and the program ends.
            Seam().Notice(refusal, kNoticeTitle);
            OnExitProgram();
            return;
        case EnterResult::PaperMissing:
        case EnterResult::PaperMalformed:
        case EnterResult::Closed:
            Seam().Notice(refusal, kNoticeTitle);
            return;
        case EnterResult::Stopped:       // the program has ended
        case EnterResult::NoExams:       // nothing to enter
        case EnterResult::NothingDrawn:  // the screen stays
            return;
    }
}

void CExamLogin::OnBack() {
    GoToScreen(this, ScreenId::Login);
}

void CExamLogin::OnExit() {
    OnExitProgram();
}

void CExamLogin::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The watermark is drawn at a fixed rectangle of the fixed-size dialog.
    PaintPicture(painter, kWatermarkPicture, QRect(260, 290, 200, 133));
}
