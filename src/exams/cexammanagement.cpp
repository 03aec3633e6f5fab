/*
 * Runs the exam management screen: a single-choice exam table, a participant list for the exam
 * being viewed, and a name combo of the examinees not yet in the checked exam. Two exam ids are
 * kept. m_nSelectedExamId follows the checked row and is used when adding an examinee.
 * m_nListedExamId is the exam whose participants are shown and the one participant deletion acts
 * on. Long reads and all deletes run through RunDatabaseWork off the screen's thread, while short
 * counts open a connection of their own. Expired exams are ended before the list is loaded, both
 * at start and on refresh.
 */
#include "cexammanagement.h"

#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QTableWidget>

#include "data/adoconn.h"
#include "data/clock.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/seals.h"
#include "look/connect_or_say.h"
#include "look/list_model.h"
#include "look/look.h"
#include "look/progress_run.h"
#include "ui_cexammanagement.h"

namespace {

// Exam table columns; the check cell of each row also holds the exam number under kRowIdRole.
enum ExamColumn {
    kExamCheck,
    kExamNumber,
    kExamName,
    kExamStart,
    kExamEnd,
    kExamPaper,
    kExamStatus
};
// Participant model columns; kPersonState shows the taken text or nothing.
enum PersonColumn {
    kPersonCheck,
    kPersonNumber,
    kPersonName,
    kPersonDept,
    kPersonJob,
    kPersonState
};

// Columns of the candidate model that the name combo shows.
enum CandidateColumn { kCandidateName, kCandidateDept, kCandidateJob };

const QString kTakenText = QStringLiteral("已考");

// Both lists keep the row identity of what they show beside the visible cells.
constexpr int kRowIdRole = Qt::UserRole + 1;

// The id sits on column 0 of each row, put there by LoadExamList; a row without that data gives 0.
qint64 RowId(const QTableWidget* list, int row) {
    return list->item(row, 0)->data(kRowIdRole).toLongLong();
}

}  // namespace

// The participant model has its check box in column 0, and the candidate model gets -1, meaning no
// check column.
CExamManagement::CExamManagement(ScreenId returnTo, QWidget* parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::CExamManagement>()),
      m_participants(
          new CListModel({QStringLiteral("选择"), QStringLiteral("序号"), QStringLiteral("姓名"),
                          QStringLiteral("部门"), QStringLiteral("职务"), QStringLiteral("状态")},
                         kPersonCheck, this)),
      m_candidates(new CListModel(
          {QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("职务")}, -1, this)),
      m_returnTo(returnTo) {
    m_ui->setupUi(this);
    setFixedSize(size());
    InstallEnterEscapeFilter(this);

    SetListColumns(m_ui->examTable,
                   {QStringLiteral("选择"), QStringLiteral("序号"), QStringLiteral("考试名称"),
                    QStringLiteral("开始时间"), QStringLiteral("结束时间"),
                    QStringLiteral("试卷名称"), QStringLiteral("时效")},
                   {45, 45, 145, 168, 168, 145, 45}, 0);
    // Exam names are the longest texts; their column takes the spare width.
    m_ui->examTable->horizontalHeader()->setStretchLastSection(false);
    m_ui->examTable->horizontalHeader()->setSectionResizeMode(kExamName, QHeaderView::Stretch);
    m_ui->participantTable->setModel(m_participants);
    ApplyListLook(m_ui->participantTable, kPersonCheck);
    // Widths for all six participant columns; the last one then stretches.
    const int widths[] = {45, 45, 120, 120, 120, 45};
    for (int column = 0; column < 6; ++column) {
        m_ui->participantTable->setColumnWidth(column, widths[column]);
    }
    m_ui->participantTable->horizontalHeader()->setStretchLastSection(true);
    // The names of a register of any size: the combo shows the model it is
    // given, filled by one reset, and its list lays out rows of one height.
    m_ui->nameComboBox->setModel(m_candidates);
    // The combo shows names, while department and job stay in the model for OnNameSelChange.
    m_ui->nameComboBox->setModelColumn(kCandidateName);
    if (auto* names = qobject_cast<QListView*>(m_ui->nameComboBox->view())) {
        names->setUniformItemSizes(true);
    }
    // Nothing is chosen at first, so the department and job fields start empty.
    m_ui->nameComboBox->setCurrentIndex(-1);

    // The administrator goes back to his own console.
    if (m_returnTo == ScreenId::Admin) {
        m_ui->backButton->setText(QStringLiteral("返回系统管理员管理"));
    }
    // Create exam is enabled only when that screen can be opened.
    m_ui->createExamButton->setEnabled(IsScreenAvailable(ScreenId::ExamCreation));

    // On a failed connection the exam list stays empty, and ConnectOrSay gives the notice.
    CADOConn personnel;
    if (ConnectOrSay(personnel, kPersonnelDb)) {
        // Exams whose time is up end before they are listed, so they show so.
        if (!EndExpiredExams(personnel, Now())) {
            Seam().Notice(QStringLiteral("更新考试状态失败！"), kNoticeTitle);
        }
        LoadExamList(personnel);
    }

    connect(m_ui->examTable, &QTableWidget::itemChanged, this, &CExamManagement::OnExamItemChanged);
    connect(m_ui->nameComboBox, &QComboBox::currentIndexChanged, this,
            &CExamManagement::OnNameSelChange);
    connect(m_ui->deleteExamButton, &QPushButton::clicked, this, &CExamManagement::OnDeleteExam);
    connect(m_ui->viewExamineesButton, &QPushButton::clicked, this,
            &CExamManagement::OnViewExaminees);
    connect(m_ui->refreshButton, &QPushButton::clicked, this, &CExamManagement::OnRefreshExams);
    connect(m_ui->createExamButton, &QPushButton::clicked, this, &CExamManagement::OnCreateExam);
    connect(m_ui->deleteExamineeButton, &QPushButton::clicked, this,
            &CExamManagement::OnDeleteExaminee);
    connect(m_ui->addExamineeButton, &QPushButton::clicked, this, &CExamManagement::OnAddExaminee);
    connect(m_ui->clearSelectionButton, &QPushButton::clicked, this,
            &CExamManagement::OnClearSelection);
    connect(m_ui->backButton, &QPushButton::clicked, this, &CExamManagement::OnBack);
    connect(m_ui->exitButton, &QPushButton::clicked, this, &CExamManagement::OnExit);
}

CExamManagement::~CExamManagement() = default;

void CExamManagement::LoadExamList(CADOConn& personnel) {
    QTableWidget* list = m_ui->examTable;
    // Signals are blocked while rows are cleared and added, so OnExamItemChanged does not run for
    // each new item.
    const QSignalBlocker quiet(list);
    // The table is emptied before the read, so a failed read leaves it empty, not stale.
    list->setRowCount(0);
    const auto exams = ReadExamList(personnel);
    if (!exams) {
        Seam().Notice(QStringLiteral("读取考试失败！"), kNoticeTitle);
        return;
    }
    for (const ExamListRow& exam : *exams) {
        const int row = AppendListRow(list, {QString(), exam.number, exam.name, exam.start,
                                             exam.end, exam.paper, exam.status});
        list->item(row, kExamCheck)->setData(kRowIdRole, exam.examNo);
        list->item(row, kExamName)->setToolTip(exam.name);
        list->item(row, kExamPaper)->setToolTip(exam.paper);
    }
}

// Returns the first checked row, or -1 when none is checked; the check handler keeps at most one
// checked.
int CExamManagement::CheckedExamRow() const {
    for (int row = 0; row < m_ui->examTable->rowCount(); ++row) {
        if (IsRowChecked(m_ui->examTable, row)) {
            return row;
        }
    }
    return -1;
}

void CExamManagement::UncheckAllExams() {
    for (int row = 0; row < m_ui->examTable->rowCount(); ++row) {
        SetRowChecked(m_ui->examTable, row, false);
    }
}

// Checking one exam unchecks the rest, and m_checking makes the handler ignore the signals this
// causes. Department, job and candidates are then reset. A checked exam has its name shown and its
// number kept in m_nSelectedExamId, and the examinees not in it are loaded into the combo.
void CExamManagement::OnExamItemChanged(QTableWidgetItem* item) {
    if (m_checking || item->column() != kExamCheck) {
        return;
    }
    m_checking = true;
    if (item->checkState() == Qt::Checked) {
        for (int row = 0; row < m_ui->examTable->rowCount(); ++row) {
            if (row != item->row()) {
                SetRowChecked(m_ui->examTable, row, false);
            }
        }
    }
    m_checking = false;

    m_ui->departmentEdit->clear();
    m_ui->jobEdit->clear();
    const int checked = CheckedExamRow();
    ClearCandidates();
    if (checked < 0) {
        m_ui->examNameEdit->clear();
        // 0 marks that no exam is selected; OnAddExaminee passes it on as it is.
        m_nSelectedExamId = 0;
        return;
    }
    m_ui->examNameEdit->setText(m_ui->examTable->item(checked, kExamName)->text());
    m_nSelectedExamId = RowId(m_ui->examTable, checked);

    // The register may be long: read off the screen's thread.
    std::optional<std::vector<Candidate>> candidates;
    // The id is copied into a local for the work lambda to read.
    const qint64 examNo = m_nSelectedExamId;
    if (!RunDatabaseWork(this, QStringLiteral("读取考生"), kPersonnelDb,
                         [&](CADOConn& personnel, const WorkProgress&) {
                             candidates = NonParticipants(personnel, examNo);
                         })) {
        return;
    }
    if (!candidates) {
        Seam().Notice(QStringLiteral("读取考生失败！"), kNoticeTitle);
        return;
    }
    std::vector<ListRow> rows;
    rows.reserve(candidates->size());
    for (const Candidate& candidate : *candidates) {
        rows.push_back(
            {{candidate.name, candidate.department, candidate.job}, candidate.examineeId});
    }
    // Signals are blocked so refilling the model does not run OnNameSelChange. The index is set to
    // -1 so no name looks chosen.
    const QSignalBlocker quiet(m_ui->nameComboBox);
    m_candidates->SetRows(std::move(rows));
    m_ui->nameComboBox->setCurrentIndex(-1);
}

void CExamManagement::ClearCandidates() {
    const QSignalBlocker quiet(m_ui->nameComboBox);
    m_candidates->Clear();
    m_ui->nameComboBox->setCurrentIndex(-1);
}

void CExamManagement::OnNameSelChange(int index) {
    m_ui->departmentEdit->clear();
    m_ui->jobEdit->clear();
    // An index of -1, or one beyond the model, leaves both fields empty.
    if (index < 0 || index >= m_candidates->rowCount()) {
        return;
    }
    // Two examinees of one name are two entries; each shows its own place.
    m_ui->departmentEdit->setText(m_candidates->Cell(index, kCandidateDept));
    m_ui->jobEdit->setText(m_candidates->Cell(index, kCandidateJob));
}

void CExamManagement::OnDeleteExam() {
    // A count below one, which includes the case where the count never ran, ends the action
    // without a notice.
    int exams = -1;
    {
        // This connection lives only for the count; the block's end closes it before the work
        // opens its own.
        CADOConn personnel;
        if (!ConnectOrSay(personnel, kPersonnelDb)) {
            return;
        }
        exams = CountExams(personnel);
    }
    if (exams < 1) {
        return;
    }
    const int checked = CheckedExamRow();
    if (checked < 0) {
        Seam().Notice(QStringLiteral("请选择考试！"), kNoticeTitle);
        return;
    }
    // No question first: the exam, its participants and its results go at
    // once, in one transaction that renumbers three tables; it runs off the
    // screen's thread and cannot be cut half way.
    const qint64 examNo = RowId(m_ui->examTable, checked);
    bool deleted = false;
    // The result of RunDatabaseWork is not checked. deleted stays false when the work did not run,
    // which gives the failure notice below.
    RunDatabaseWork(
        this, QStringLiteral("删除考试"), kPersonnelDb,
        [&](CADOConn& personnel, const WorkProgress& progress) {
            progress(QStringLiteral("正在删除考试、考生和成绩……"), 0, 0);
            deleted = DeleteExamRows(personnel, examNo);
        },
        false);
    // Every trace of the selected exam is cleared whether or not the delete succeeded, and then
    // the list is reloaded.
    m_ui->examNameEdit->clear();
    m_participants->Clear();
    m_nSelectedExamId = 0;
    ClearCandidates();
    m_ui->departmentEdit->clear();
    m_ui->jobEdit->clear();
    if (!deleted) {
        Seam().Notice(QStringLiteral("删除考试失败！"), kNoticeTitle);
    }
    CADOConn personnel;
    // Connect is used without ConnectOrSay, so a failure here keeps the old rows and gives no
    // second notice.
    if (personnel.Connect(kPersonnelDb)) {
        LoadExamList(personnel);
    }
}

void CExamManagement::ShowParticipants(const std::vector<ParticipantListRow>& rows) {
    std::vector<ListRow> shown;
    shown.reserve(rows.size());
    for (const ParticipantListRow& person : rows) {
        // The first cell is the empty check cell, and the row id is the participant id that
        // deletion uses.
        shown.push_back({{QString(), person.number, person.name, person.department, person.job,
                          person.taken ? kTakenText : QString()},
                         person.id});
    }
    m_participants->SetRows(std::move(shown));
}

// Reads the participants of m_nListedExamId under the given check. Viewing an exam uses the seal
// check, and the list after a deletion uses the taken-mark check.
void CExamManagement::ListParticipants(ParticipantCheck check) {
    ParticipantList participants;
    const qint64 examNo = m_nListedExamId;
    if (!RunDatabaseWork(this, QStringLiteral("读取考生"), kPersonnelDb,
                         [&](CADOConn& personnel, const WorkProgress&) {
                             participants = ReadParticipants(personnel, examNo, check);
                         })) {
        return;
    }
    switch (participants.status) {
        case RowCheck::Intact:
            ShowParticipants(participants.rows);
            return;
        case RowCheck::Tampered:
            // A broken seal is tampering; a broken taken mark, damage.
            TamperStopWithBox(check == ParticipantCheck::Seal ? kDatabaseTamperedText
                                                              : kDataDamagedText);
            return;
        case RowCheck::Failed:
            Seam().Notice(QStringLiteral("读取考生失败！"), kNoticeTitle);
            return;
    }
}

void CExamManagement::OnViewExaminees() {
    // The list is emptied first, so every early return below leaves it empty.
    m_participants->Clear();
    {
        CADOConn personnel;
        if (!ConnectOrSay(personnel, kPersonnelDb) || CountExams(personnel) < 1) {
            return;
        }
    }
    const int checked = CheckedExamRow();
    if (checked < 0) {
        Seam().Notice(QStringLiteral("请选择考卷！"), kNoticeTitle);
        return;
    }
    // The viewed exam becomes the one that participant deletion acts on.
    m_nListedExamId = RowId(m_ui->examTable, checked);
    ListParticipants(ParticipantCheck::Seal);
}

void CExamManagement::OnDeleteExaminee() {
    {
        CADOConn personnel;
        if (!ConnectOrSay(personnel, kPersonnelDb) || CountParticipantRows(personnel) < 1) {
            return;
        }
    }
    // From the bottom up, as the refusals are said.
    std::vector<qint64> chosen;
    for (int row = m_participants->rowCount() - 1; row >= 0; --row) {
        if (m_participants->IsChecked(row)) {
            chosen.push_back(m_participants->RowId(row));
        }
    }
    // Participants who have already taken the exam are not removed; they come back in kept, and
    // each is named in its own notice.
    QStringList kept;
    int removed = 0;
    if (!chosen.empty()) {
        const qint64 examNo = m_nListedExamId;
        RunDatabaseWork(
            this, QStringLiteral("删除考生"), kPersonnelDb,
            [&](CADOConn& personnel, const WorkProgress&) {
                removed = RemoveUntakenParticipants(personnel, examNo, chosen, &kept);
            },
            false);
        // A negative count means the work failed or did not run.
        if (removed < 0) {
            Seam().Notice(QStringLiteral("删除考生失败！"), kNoticeTitle);
        }
    }
    for (const QString& name : kept) {
        Seam().Notice(TakenParticipantMessage(name), kNoticeTitle);
    }

    m_participants->Clear();
    // The list is read again under the taken-mark check, so removed rows disappear and kept ones
    // show their mark.
    ListParticipants(ParticipantCheck::TakenMark);
}

void CExamManagement::OnAddExaminee() {
    // A missing name gives 0 as the examinee. The connection is opened only for a real exam, and
    // AddExamineeToExam turns the zero cases into its own result and message.
    const int index = m_ui->nameComboBox->currentIndex();
    const qint64 examineeId =
        index >= 0 && index < m_candidates->rowCount() ? m_candidates->RowId(index) : 0;
    // The exam counts as chosen only while its name is shown.
    const qint64 examNo = m_ui->examNameEdit->text().isEmpty() ? 0 : m_nSelectedExamId;
    CADOConn personnel;
    if (examNo > 0 && !ConnectOrSay(personnel, kPersonnelDb)) {
        return;
    }
    const AddParticipantResult result = AddExamineeToExam(personnel, examNo, examineeId);
    // The connection is closed before the notice, so it is not held while the box waits.
    personnel.Disconnect();
    Seam().Notice(AddParticipantMessage(result), AddParticipantTitle(result));
    if (result != AddParticipantResult::Added) {
        return;
    }
    // The exam is still checked: its participants show with the new one.
    OnViewExaminees();
    // After the list is shown, the combo and the fields are cleared and every exam is unchecked.
    OnClearSelection();
    UncheckAllExams();
}

// The participant list is always emptied. CountExams with true decides whether anything is
// reloaded; below one, the exam table keeps its rows.
void CExamManagement::OnRefreshExams() {
    m_participants->Clear();
    CADOConn personnel;
    if (!ConnectOrSay(personnel, kPersonnelDb) || CountExams(personnel, true) < 1) {
        return;
    }
    if (!EndExpiredExams(personnel, Now())) {
        Seam().Notice(QStringLiteral("更新考试状态失败！"), kNoticeTitle);
    }
    m_ui->examNameEdit->clear();
    m_nSelectedExamId = 0;
    OnClearSelection();
    LoadExamList(personnel);
}

void CExamManagement::OnClearSelection() {
    ClearCandidates();
    m_ui->departmentEdit->clear();
    m_ui->jobEdit->clear();
}

void CExamManagement::OnCreateExam() {
    // The creation screen gets the same return target, so its back button leads here and then on
    // to the same console.
    GoToScreen(this, ScreenId::ExamCreation, ReturnToArgs(m_returnTo));
}

void CExamManagement::OnBack() {
    GoToScreen(this, m_returnTo);
}

void CExamManagement::OnExit() {
    OnExitProgram();
}

// Only the watermark is painted, at a fixed place on the fixed-size dialog.
void CExamManagement::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPicture(painter, kWatermarkPicture, QRect(390, 544, 160, 106));
}
