/*
 * Reviews a graded exam one question at a time. It shows the stored answer next to the decoded
 * standard answer, and a grid of numbers marked right or wrong. The constructor uses one
 * connection to read the counts and the marks and to show question 1. Later moves go through
 * ShowQuestion(int), which opens a connection of its own for each question. m_current follows the
 * question on screen and bounds the prev/next steps. Leaving, by "返回" or the close box, goes back
 * to the score report.
 */
#include "taking/cseeachievement.h"

#include <QCloseEvent>
#include <QPainter>
#include <map>

#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/seals.h"
#include "look/connect_or_say.h"
#include "look/look.h"
#include "look/navigation.h"
#include "taking/question_grid.h"
#include "taking/question_options.h"
#include "ui_cseeachievement.h"

CSeeAchievement::CSeeAchievement(const ReportValues& values, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CSeeAchievement>()), m_values(values) {
    m_ui->setupUi(this);
    // Fixed at the size the form was designed with.
    setFixedSize(size());
    InstallEnterEscapeFilter(this);

    // The same ground and styles as the exam itself.
    ApplyQuestionScreenLook(
        this, QStringLiteral("QLabel#yourAnswerLabel, QLabel#standardAnswerLabel { font-weight: "
                             "bold; font-size: 15px; }"
                             "QLabel#standardAnswerLabel { color: %1; }")
                  .arg(kRightColour.name()));

    CADOConn exam;
    if (ConnectOrSay(exam, kExamDb)) {
        // If counting fails the counts are zero, so Total() is 0 and "next" only shows its notice.
        m_counts = CountExamQuestions(exam).value_or(TypeCounts());
        m_ui->questionGrid->Build(m_counts);
        std::map<int, int> marks;
        // A failed read gives an empty list, so the grid shows no marks.
        for (const ReviewMark& mark : ReviewMarks(exam).value_or(std::vector<ReviewMark>())) {
            // When a number appears twice, its later mark wins.
            marks[mark.number] = mark.right ? kRightMarkPicture : kWrongMarkPicture;
        }
        m_ui->questionGrid->SetMarks(marks);
        // Without a connection the grid and question stay empty, though the exam name is still
        // set.
        ShowQuestion(exam, 1);
    }
    m_ui->examNameLabel->setText(m_values.examName);

    connect(m_ui->questionGrid, &QuestionGrid::NumberClicked, this,
            &CSeeAchievement::OnNumberClicked);
    connect(m_ui->prevButton, &QPushButton::clicked, this, &CSeeAchievement::OnPrevQuestion);
    connect(m_ui->nextButton, &QPushButton::clicked, this, &CSeeAchievement::OnNextQuestion);
    connect(m_ui->backButton, &QPushButton::clicked, this, &CSeeAchievement::OnBack);
}

CSeeAchievement::~CSeeAchievement() = default;

void CSeeAchievement::ShowQuestion(int number) {
    CADOConn exam;
    if (ConnectOrSay(exam, kExamDb)) {
        ShowQuestion(exam, number);
    }
}

void CSeeAchievement::ShowQuestion(CADOConn& exam, int number) {
    ExamQuestion question;
    if (!LoadExamQuestion(exam, number, &question)) {
        return;  // an empty sheet shows nothing
    }
    // Set only after a load succeeds, so a failed load leaves the previous question on screen and
    // prev/next still step from it.
    m_current = number;
    m_ui->numberLabel->setText(QString::number(number) + QStringLiteral("、"));
    m_ui->questionGrid->SetCurrent(number);

    const QString& yours = question.answer;
    const QString standard = DecodeAnswer(question.code);
    m_ui->yourAnswerLabel->setText(yours);
    m_ui->standardAnswerLabel->setText(standard);
    // Exact string match, so "AB" against a standard "BA" counts as wrong; a blank answer is
    // always wrong.
    const bool right = !yours.isEmpty() && yours == standard;
    m_ui->yourAnswerLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(right ? kRightColour.name() : kWrongColour.name()));
    m_ui->stemEdit->setPlainText(question.stem);

    m_ui->sectionLabel->setText(SectionNumeral(question.type));
    // An empty type leaves the label blank instead of showing a bare points text.
    m_ui->typeScoreLabel->setText(question.type.isEmpty() ? QString()
                                                          : question.type + QStringLiteral("每题") +
                                                                PlainNumberText(question.points) +
                                                                QStringLiteral("分"));
    m_ui->questionOptions->Show(question.type, question.options, yours);
    update();
}

void CSeeAchievement::OnPrevQuestion() {
    if (m_current <= 1) {
        Seam().Notice(QStringLiteral("已经是第1题了！"), kNoticeTitle);
        return;
    }
    ShowQuestion(m_current - 1);
}

void CSeeAchievement::OnNextQuestion() {
    // The last number is the total of all types in m_counts.
    if (m_current >= m_counts.Total()) {
        Seam().Notice(QStringLiteral("已经是最后一题了！"), kNoticeTitle);
        return;
    }
    ShowQuestion(m_current + 1);
}

void CSeeAchievement::OnNumberClicked(int number) {
    ShowQuestion(number);
}

void CSeeAchievement::OnBack() {
    // Set before GoToScreen, so a close event arriving during the move does not call OnBack again.
    m_leaving = true;
    GoToScreen(this, ScreenId::ScoreReport, m_values.ToArgs());
}

void CSeeAchievement::closeEvent(QCloseEvent* event) {
    // The close box leads back to the report like "返回".
    event->ignore();
    if (!m_leaving) {
        OnBack();
    }
}

void CSeeAchievement::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only the watermark is painted here; everything else is drawn by the widgets.
    PaintPicture(painter, kWatermarkPicture, kQuestionWatermarkRect);
}
