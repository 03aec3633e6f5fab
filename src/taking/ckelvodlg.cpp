#include "taking/ckelvodlg.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <climits>
#include <cmath>

#include "data/adoconn.h"
#include "data/clock.h"
#include "data/message_seam.h"
#include "data/picture_store.h"
#include "data/schema.h"
#include "data/seals.h"
#include "look/connect_or_say.h"
#include "look/look.h"
#include "look/navigation.h"
#include "look/showmap.h"
#include "records/progress_mark.h"
#include "taking/grading.h"
#include "taking/question_grid.h"
#include "taking/question_options.h"
#include "taking/taking_screens.h"
#include "ui_ckelvodlg.h"

namespace {

// The size the form is drawn for; a maximised window scales the design
// rectangles by its own size over this one.
constexpr int kDesignWidth = 894;
constexpr int kDesignHeight = 678;
constexpr int kGridBottomGap = 6;
// Clock ticks between two writes of the time used (a crash loses at most
// these seconds of it).
constexpr int kProgressTicks = 5;

const QString kRulesText =
    QStringLiteral("请仔细阅读以下考试规则：\n\n") +
    QStringLiteral("1、单选题和判断题只能选一个答案，多选题必须选二个及以上答案。\n\n") +
    QStringLiteral("2、按“开始考试”，倒计时开始。\n\r\n\r") +
    QStringLiteral("3、按“下一题”或“上一题”后，才能保存当前答案。\n\n") +
    QStringLiteral("4、按“交卷”并确定后考试结束，倒计时结束将自动强制交卷。");

QRect Scaled(const QRect& design, double sx, double sy) {
    return QRect(qRound(design.x() * sx), qRound(design.y() * sy), qRound(design.width() * sx),
                 qRound(design.height() * sy));
}

}  // namespace

CKelvoDlg::CKelvoDlg(const ExamTicket& ticket, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CKelvoDlg>()), m_ticket(ticket) {
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setMinimumSize(kDesignWidth, kDesignHeight);
    resize(kDesignWidth, kDesignHeight);
    InstallEnterEscapeFilter(this);

    ApplyQuestionScreenLook(
        this, QStringLiteral(
                  "QLabel#clockLabel { font-size: 14px; }"
                  "QLabel#rulesLabel { background: white; border: 1px solid %1; border-radius: 6px;"
                  " padding: 10px 14px; font-size: 14px; }"
                  "QLabel#limitLabel, QLabel#remainingLabel { font-weight: bold; }"
                  "QPushButton#startButton, QPushButton#submitButton { font-weight: bold; }")
                  .arg(kFieldBorderColour.name()));

    // Every control of the form keeps its rectangle there as its design
    // rectangle; the grid has a rule of its own.
    for (QWidget* control : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control != m_ui->questionGrid) {
            m_designRects.emplace_back(control, control->geometry());
        }
    }

    // Opening: the clock, the counts per type, the grid, the rules.
    m_clockTimer.setInterval(m_tickMs);
    m_countdownTimer.setInterval(m_tickMs);
    connect(&m_clockTimer, &QTimer::timeout, this, &CKelvoDlg::OnClockTimer);
    connect(&m_countdownTimer, &QTimer::timeout, this, &CKelvoDlg::OnCountdownTick);
    OnClockTick();
    m_clockTimer.start();

    CADOConn exam;
    if (ConnectOrSay(exam, kExamDb)) {
        m_counts = CountExamQuestions(exam).value_or(TypeCounts());
    }
    m_ui->questionGrid->Build(m_counts);
    connect(m_ui->questionGrid, &QuestionGrid::NumberClicked, this, &CKelvoDlg::OnNumberClicked);

    // The rules' "\n\r" pairs are line breaks; a carriage return left in a
    // label would indent the next rule.
    m_ui->rulesLabel->setText(QString(kRulesText).remove(QLatin1Char('\r')));
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             m_ui->nextButton, m_ui->prevButton, m_ui->submitButton, m_ui->optionsLabel,
             m_ui->remainingCaptionLabel, m_ui->remainingLabel, m_ui->stemEdit,
             m_ui->questionOptions}) {
        hidden->hide();
    }
    m_ui->examNameLabel->setText(m_ticket.examName);
    m_ui->limitLabel->setText(m_ticket.timeLimit);
    m_limitMinutes = TimeLimitMinutes(m_ticket.timeLimit);

    connect(m_ui->startButton, &QPushButton::clicked, this, &CKelvoDlg::OnStartExam);
    connect(m_ui->prevButton, &QPushButton::clicked, this, &CKelvoDlg::OnPrevQuestion);
    connect(m_ui->nextButton, &QPushButton::clicked, this, &CKelvoDlg::OnNextQuestion);
    connect(m_ui->submitButton, &QPushButton::clicked, this, &CKelvoDlg::OnSubmit);
    connect(m_ui->backButton, &QPushButton::clicked, this, &CKelvoDlg::OnBack);
    connect(m_ui->exitButton, &QPushButton::clicked, this, &CKelvoDlg::OnExit);
    connect(m_ui->questionOptions, &QuestionOptions::ChoiceChanged, this,
            &CKelvoDlg::OnChoiceChanged);

    m_resumeTicket = {m_ticket.participantId, m_ticket.examNo,      m_ticket.drawnAt,
                      m_ticket.drawId,        m_ticket.secondsUsed, m_ticket.current,
                      m_ticket.pending};
    // An interrupted exam goes on where it stood; one cut off while the rules
    // were shown shows them again.
    if (m_ticket.resumed && m_ticket.current > 0) {
        StartRunning(m_ticket.secondsUsed, m_ticket.current, m_ticket.pending);
    }
}

CKelvoDlg::~CKelvoDlg() = default;

void CKelvoDlg::SetTickInterval(int milliseconds) {
    m_tickMs = std::max(milliseconds, 1);
    for (QTimer* timer : {&m_clockTimer, &m_countdownTimer}) {
        const bool active = timer->isActive();
        timer->setInterval(m_tickMs);
        if (active) {
            timer->start();
        }
    }
}

void CKelvoDlg::OnClockTick() {
    m_ui->clockLabel->setText(Now().toString(QStringLiteral("yyyy年MM月dd日　HH:mm:ss")));
}

void CKelvoDlg::OnClockTimer() {
    OnClockTick();
    // Without a countdown the clock counts the seconds for the ticket.
    if (!m_countdownTimer.isActive()) {
        CountProgressTick();
    }
}

void CKelvoDlg::CountProgressTick() {
    // The time used reaches the ticket every few seconds.
    if (IsStarted() && !m_submitting && ++m_ticksSinceSave >= kProgressTicks) {
        SaveProgress();
    }
}

void CKelvoDlg::OnCountdownTick() {
    OnClockTick();
    if (m_limitMinutes <= 0 || !IsStarted() || m_submitting) {
        return;
    }
    --m_nRemaining;
    if (m_nRemaining > 0) {
        ShowRemaining();
        CountProgressTick();
        return;
    }
    m_nRemaining = 0;
    m_countdownTimer.stop();
    ShowRemaining();
    m_submitting = true;  // nothing else may submit while the notice is up
    ShowTimedMessage(QStringLiteral("考试时间到，强制交卷!"), kReminderTitle, 10);
    ClosePictureView();
    GradeAndSubmit();
}

void CKelvoDlg::ShowRemaining() {
    if (m_limitMinutes <= 0) {
        // A limit that is no positive whole number gives no countdown at all;
        // the exam ends by submission only.
        m_ui->remainingLabel->setText(QStringLiteral("不限时"));
        return;
    }
    const int seconds = std::max(m_nRemaining, 0);
    const int hours = seconds / 3600;
    const int minutes = (seconds - hours * 3600) / 60;
    m_ui->remainingLabel->setText(
        QString::asprintf("%02d:%02d:%02d", hours, minutes, seconds - hours * 3600 - minutes * 60));
}

void CKelvoDlg::OnStartExam() {
    if (IsStarted()) {
        return;
    }
    // The mark says the exam has begun before any question is shown: from
    // then on the sheet can only go on, never be drawn again.
    ClearDataFailure();
    const MarkWrite started = SaveSheetProgress(m_resumeTicket, m_counts.Total(), Now());
    if (started != MarkWrite::Written) {
        Seam().Notice(started == MarkWrite::Conflict
                          ? QStringLiteral("无法开始考试：本场考试已在别处重新抽题或开始，"
                                           "这份考卷不能再作答。请返回，或联系考试管理员。")
                          : WithDataFailure(QStringLiteral("无法开始考试：考试进度无法保存，"
                                                           "请稍后再试。")),
                      kNoticeTitle);
        return;
    }
    StartRunning(m_ticket.secondsUsed, 1, QString());
}

void CKelvoDlg::StartRunning(int usedSeconds, int number, const QString& onScreen) {
    m_startedAt = Now().addSecs(-usedSeconds);
    m_nRemaining = m_limitMinutes * 60 - usedSeconds;
    if (m_limitMinutes > 0) {
        // An exam cut off with no time left ends at the first tick.
        m_nRemaining = std::max(m_nRemaining, 1);
        m_countdownTimer.start(m_tickMs);
    }
    ShowRemaining();
    for (QWidget* hidden : std::initializer_list<QWidget*>{m_ui->rulesLabel, m_ui->startButton,
                                                           m_ui->backButton, m_ui->exitButton}) {
        hidden->hide();
    }
    for (QWidget* shown : std::initializer_list<QWidget*>{
             m_ui->nextButton, m_ui->prevButton, m_ui->submitButton, m_ui->optionsLabel,
             m_ui->remainingCaptionLabel, m_ui->remainingLabel, m_ui->stemEdit,
             m_ui->questionOptions}) {
        shown->show();
    }
    CADOConn exam;
    if (!ConnectOrSay(exam, kExamDb)) {
        return;
    }
    SetCurrent(number);
    ShowQuestion(exam, number, onScreen);
    RefreshAnsweredMarks(exam);
    m_resumeTicket.pending = onScreen;
    SaveProgress();
}

int CKelvoDlg::UsedSeconds() const {
    if (m_limitMinutes > 0) {
        return m_limitMinutes * 60 - m_nRemaining;
    }
    return static_cast<int>(std::clamp<qint64>(m_startedAt.secsTo(Now()), 0, INT_MAX));
}

void CKelvoDlg::SaveProgress() {
    m_ticksSinceSave = 0;
    m_resumeTicket.secondsUsed = UsedSeconds();
    m_resumeTicket.current = m_current;
    // A mark or ticket that cannot be written costs only what a crash would
    // lose; the exam itself goes on.
    SaveSheetProgress(m_resumeTicket, m_counts.Total(), Now());
}

void CKelvoDlg::OnChoiceChanged() {
    if (!IsStarted() || m_submitting) {
        return;
    }
    // A lone tick of a multiple-choice question is no answer yet.
    const QString answer = m_ui->questionOptions->Answer();
    if (!answer.isEmpty() && answer != m_resumeTicket.pending) {
        m_resumeTicket.pending = answer;
        SaveProgress();
    }
}

void CKelvoDlg::SetCurrent(int number) {
    const bool moved = number != m_current;
    m_current = number;
    if (moved) {
        // The choice on screen belongs to the question left.
        m_resumeTicket.pending.clear();
    }
    m_ui->numberLabel->setText(QString::number(number) + QStringLiteral("、"));
    m_ui->questionGrid->SetCurrent(number);
}

void CKelvoDlg::ShowQuestion(CADOConn& exam, int number, const QString& onScreen) {
    ExamQuestion question;
    if (!LoadExamQuestion(exam, number, &question)) {
        question = ExamQuestion();
    }
    m_ui->sectionLabel->setText(SectionNumeral(question.type));
    QString line;
    if (!question.type.isEmpty()) {
        line = question.type + QStringLiteral("  每题") + PlainNumberText(question.points) +
               QStringLiteral("分");
        if (question.type == kMultipleChoice) {
            line += QStringLiteral("(选2-4个答案)");
        }
    }
    m_ui->typeScoreLabel->setText(line);
    m_ui->questionOptions->Show(question.type, question.options,
                                onScreen.isEmpty() ? question.answer : onScreen);
    m_ui->stemEdit->setPlainText(question.stem);

    // The question is on screen before a missing picture is reported.
    ShowPicture(question.picture);
}

void CKelvoDlg::ShowPicture(const QVariant& picture) {
    ClosePictureView();
    const QString name = picture.isNull() ? QString() : picture.toString().trimmed();
    if (name.isEmpty()) {
        return;
    }
    // With a server in use the picture is fetched into the folder first.
    const QString path = LocalPicture(PicturePath(name), name.toLongLong());
    if (!QFileInfo::exists(path)) {
        ShowTimedMessage(QStringLiteral("找不到图片文件"), kNoticeTitle, 5);
        return;
    }
    m_pPictureView = std::make_unique<CShowMap>(this);
    // The examinee keeps answering in this window while the picture is up.
    m_pPictureView->setAttribute(Qt::WA_ShowWithoutActivating);
    m_pPictureView->m_strPicturePath = path;
    m_pPictureView->Open();

    // The viewer's own place may cover the question; it goes beside this
    // window, or at the screen's right edge when there is no room beside it.
    const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
    if (display && isVisible()) {
        m_pPictureView->move(PlaceBesideWindow(
            frameGeometry(), m_pPictureView->frameGeometry().size(), display->availableGeometry()));
    }
}

void CKelvoDlg::ClosePictureView() {
    m_pPictureView.reset();
}

void CKelvoDlg::SaveAnswer(CADOConn& exam, int number) {
    const QString answer = m_ui->questionOptions->Answer();
    // No choice (or a single tick of a multiple-choice question) keeps what
    // was stored; an answer is never removed.
    ClearDataFailure();
    if (!answer.isEmpty() && !StoreAnswer(exam, number, answer)) {
        Seam().Notice(WithDataFailure(QStringLiteral("答案保存失败！")), kNoticeTitle);
    }
}

void CKelvoDlg::RefreshAnsweredMarks(CADOConn& exam) {
    const std::optional<std::vector<int>> answered = AnsweredNumbers(exam);
    if (!answered) {
        return;  // the marks on screen stay as they were
    }
    std::map<int, int> marks;
    for (const int number : *answered) {
        marks[number] = kAnsweredBarPicture;
    }
    m_ui->questionGrid->SetMarks(marks);
    update();
}

void CKelvoDlg::OnPrevQuestion() {
    const int k = m_current;
    if (k <= 0 || m_submitting) {
        return;
    }
    CADOConn exam;
    if (!ConnectOrSay(exam, kExamDb)) {
        return;
    }
    SaveAnswer(exam, k);
    RefreshAnsweredMarks(exam);
    if (k == 1) {
        ShowTimedMessage(QStringLiteral("已经是第1题了！"), kNoticeTitle, 5);
        return;
    }
    SetCurrent(k - 1);
    ShowQuestion(exam, k - 1);
    SaveProgress();
}

void CKelvoDlg::OnNextQuestion() {
    const int k = m_current;
    if (k <= 0 || m_submitting) {
        return;
    }
    CADOConn exam;
    if (!ConnectOrSay(exam, kExamDb)) {
        return;
    }
    SaveAnswer(exam, k);
    RefreshAnsweredMarks(exam);
    if (k >= m_counts.Total()) {
        ShowTimedMessage(QStringLiteral("已经是最后一题了！"), kNoticeTitle, 5);
        return;
    }
    SetCurrent(k + 1);
    ShowQuestion(exam, k + 1);
    SaveProgress();
}

void CKelvoDlg::OnNumberClicked(int number) {
    // Before the start there is no question to jump from. A jump does not
    // store the answer on screen.
    if (!IsStarted() || m_submitting || number == m_current) {
        return;
    }
    CADOConn exam;
    if (!ConnectOrSay(exam, kExamDb)) {
        return;
    }
    SetCurrent(number);
    ShowQuestion(exam, number);
    RefreshAnsweredMarks(exam);
    SaveProgress();
}

void CKelvoDlg::OnSubmit() {
    if (!IsStarted() || m_submitting) {
        return;
    }
    m_countdownTimer.stop();
    ClosePictureView();
    m_submitting = true;  // the question box must not be asked twice
    const bool confirmed = Seam().AskYesNo(QStringLiteral("您确定要交卷!"), kReminderTitle);
    m_submitting = false;
    if (!confirmed) {
        if (m_limitMinutes > 0 && m_nRemaining > 0) {
            m_countdownTimer.start(m_tickMs);
        }
        return;
    }
    GradeAndSubmit();
}

void CKelvoDlg::GradeAndSubmit() {
    m_submitting = true;
    m_countdownTimer.stop();
    CADOConn exam;
    GradeOutcome outcome;
    if (ConnectOrSay(exam, kExamDb)) {
        if (m_current > 0) {
            SaveAnswer(exam, m_current);
        }
        ClearDataFailure();
        outcome = GradeAndRecord(exam, m_ticket, UsedSeconds(), Now());
        if (!outcome.failed && !outcome.stopped) {
            // The result is recorded: nothing of this exam continues any more.
            DropResumeTicket(exam);
        }
    } else {
        outcome.failed = true;
    }
    if (outcome.stopped) {
        // The program has ended; only a scripted seam gets here, and the
        // screen ends as the program would have.
        reject();
        return;
    }
    if (outcome.failed) {
        Seam().Notice(outcome.alreadyTaken
                          ? QStringLiteral("交卷失败！本次考试已经有您的成绩，不能再次记录。")
                          : WithDataFailure(QStringLiteral("交卷失败！成绩没有记录下来。")),
                      kNoticeTitle);
        m_submitting = false;
        if (exam.IsConnected()) {
            RefreshAnsweredMarks(exam);
        }
        // A result that cannot be recorded must not keep the examinee here:
        // he may leave without one, knowing what that means.
        if (Seam().AskYesNo(outcome.alreadyTaken
                                ? QStringLiteral("是否退出本次考试？\n这次的答案不会记录成绩。")
                                : QStringLiteral("是否不记成绩，退出本次考试？\n"
                                                 "退出后本次考试没有您的成绩，也不算参加过，"
                                                 "您的答案不会保存。"),
                            kReminderTitle)) {
            LeaveWithoutResult();
            return;
        }
        if (m_limitMinutes > 0 && m_nRemaining > 0) {
            m_countdownTimer.start(m_tickMs);
        }
        return;
    }
    m_clockTimer.stop();
    // Sums of decimal points carry binary noise; the report shows the score
    // to one decimal and the pass decision grading made.
    const double score = std::round(outcome.score * 1e6) / 1e6;
    GoToScreen(this, ScreenId::ScoreReport,
               ReportValues{m_ticket.passMark, score, m_ticket.examName, outcome.passed}.ToArgs());
}

void CKelvoDlg::LeaveWithoutResult() {
    m_submitting = true;
    m_countdownTimer.stop();
    ClosePictureView();
    DiscardExamQuestions();
    m_clockTimer.stop();
    OnExitProgram();
    // Only a scripted seam gets here; the screen ends as the program would.
    reject();
}

void CKelvoDlg::DiscardExamQuestions() {
    CADOConn exam;
    if (ConnectOrSay(exam, kExamDb)) {
        ClearExamQuestions(exam);
    }
}

void CKelvoDlg::OnBack() {
    if (IsStarted()) {
        return;
    }
    DiscardExamQuestions();
    m_clockTimer.stop();
    GoToScreen(this, ScreenId::ExamEntry);
}

void CKelvoDlg::OnExit() {
    if (IsStarted()) {
        return;
    }
    DiscardExamQuestions();
    m_clockTimer.stop();
    OnExitProgram();
}

void CKelvoDlg::closeEvent(QCloseEvent* event) {
    // The window only ends through the ways below, never by the close itself.
    event->ignore();
    if (m_submitting) {
        return;
    }
    if (!IsStarted()) {
        OnExit();
        return;
    }
    OnSubmit();
}

void CKelvoDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ApplyLayout();
}

void CKelvoDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        ApplyLayout();
    }
}

void CKelvoDlg::ApplyLayout() {
    if (isMinimized()) {
        return;
    }
    const bool maximised = isMaximized();
    const double sx = maximised ? width() / double(kDesignWidth) : 1.0;
    const double sy = maximised ? height() / double(kDesignHeight) : 1.0;
    for (const auto& [control, design] : m_designRects) {
        control->setGeometry(Scaled(design, sx, sy));
    }
    // The grid keeps its place and reaches down to the watermark.
    QuestionGrid* grid = m_ui->questionGrid;
    const int gridBottom = qRound(kQuestionWatermarkRect.top() * sy) - kGridBottomGap;
    grid->resize(grid->width(), std::max(gridBottom - grid->y(), 100));
    update();
}

void CKelvoDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (isMaximized()) {
        const double sx = width() / double(kDesignWidth);
        const double sy = height() / double(kDesignHeight);
        PaintPicture(
            painter, kWatermarkPicture,
            QRect(qRound(40 * sx), qRound(450 * sy), qRound(240 * sx), qRound(159.6 * sy)));
    } else {
        PaintPicture(painter, kWatermarkPicture, kQuestionWatermarkRect);
    }
}
