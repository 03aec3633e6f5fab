#include "taking/cseeachievement.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QPainter>
#include <map>
#include <tuple>

#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/seals.h"
#include "look/look.h"
#include "look/navigation.h"
#include "taking/question_grid.h"
#include "ui_cseeachievement.h"

namespace {

const char* const kLetters[4] = {"A", "B", "C", "D"};

}  // namespace

CSeeAchievement::CSeeAchievement(const ReportValues& values, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CSeeAchievement>()), m_values(values) {
    m_ui->setupUi(this);
    setFixedSize(size());
    InstallEnterEscapeFilter(this);

    // The same pale blue ground and black text as the exam itself.
    QPalette look = palette();
    look.setColor(QPalette::Window, QColor(240, 248, 255));
    look.setColor(QPalette::WindowText, Qt::black);
    look.setColor(QPalette::Text, Qt::black);
    look.setColor(QPalette::ButtonText, Qt::black);
    setPalette(look);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral(
        "QLabel#examNameLabel { font-size: 20px; font-weight: bold; }"
        "QLabel#sectionLabel, QLabel#numberLabel, QLabel#typeScoreLabel { font-weight: bold; }"
        "QLabel#yourAnswerLabel, QLabel#standardAnswerLabel { font-weight: bold;"
        " font-size: 15px; }"
        "QLabel#standardAnswerLabel { color: #1d7a3a; }"
        "QPlainTextEdit#stemEdit { background: white; border: 1px solid #9bb3d1;"
        " border-radius: 4px; padding: 2px; font-size: 14px; }"));

    std::tie(m_pSingleGroup, m_pJudgeGroup) = PrepareOptionButtons(
        this, {m_ui->optionARadio, m_ui->optionBRadio, m_ui->optionCRadio, m_ui->optionDRadio},
        {m_ui->optionACheckBox, m_ui->optionBCheckBox, m_ui->optionCCheckBox,
         m_ui->optionDCheckBox},
        {m_ui->trueRadio, m_ui->falseRadio});

    ShowOptionControls(QString());
    CADOConn exam;
    if (exam.Connect(kExamDb)) {
        m_counts = CountExamQuestions(exam).value_or(TypeCounts());
        m_ui->questionGrid->Build(m_counts);
        std::map<int, int> marks;
        for (const ReviewMark& mark : ReviewMarks(exam).value_or(std::vector<ReviewMark>())) {
            marks[mark.number] = mark.right ? kRightMarkPicture : kWrongMarkPicture;
        }
        m_ui->questionGrid->SetMarks(marks);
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

void CSeeAchievement::ShowOptionControls(const QString& type) {
    ::ShowOptionControls(
        type, {{m_ui->optionARadio, m_ui->optionBRadio, m_ui->optionCRadio, m_ui->optionDRadio},
               {m_ui->optionALetterLabel, m_ui->optionBLetterLabel, m_ui->optionCLetterLabel,
                m_ui->optionDLetterLabel},
               {m_ui->trueRadio, m_ui->falseRadio, m_ui->trueLetterLabel, m_ui->falseLetterLabel},
               {m_ui->optionACheckBox, m_ui->optionBCheckBox, m_ui->optionCCheckBox,
                m_ui->optionDCheckBox}});
}

void CSeeAchievement::ShowQuestion(int number) {
    CADOConn exam;
    if (exam.Connect(kExamDb)) {
        ShowQuestion(exam, number);
    }
}

void CSeeAchievement::ShowQuestion(CADOConn& exam, int number) {
    ExamQuestion question;
    if (!LoadExamQuestion(exam, number, &question)) {
        return;  // an empty sheet shows nothing
    }
    m_nCurrent = number;
    m_ui->numberLabel->setText(QString::number(number) + QStringLiteral("、"));
    m_ui->questionGrid->SetCurrent(number);

    const QString& yours = question.answer;
    const QString standard = DecodeAnswer(question.code);
    m_ui->yourAnswerLabel->setText(yours);
    m_ui->standardAnswerLabel->setText(standard);
    const bool right = !yours.isEmpty() && yours == standard;
    m_ui->yourAnswerLabel->setStyleSheet(right ? QStringLiteral("color: #1d7a3a;")
                                               : QStringLiteral("color: #c0392b;"));
    m_ui->stemEdit->setPlainText(question.stem);

    m_ui->sectionLabel->setText(SectionNumeral(question.type));
    m_ui->typeScoreLabel->setText(question.type.isEmpty() ? QString()
                                                          : question.type + QStringLiteral("每题") +
                                                                PlainNumberText(question.points) +
                                                                QStringLiteral("分"));
    ShowOptionControls(question.type);

    QAbstractButton* const radios[4] = {m_ui->optionARadio, m_ui->optionBRadio, m_ui->optionCRadio,
                                        m_ui->optionDRadio};
    QAbstractButton* const boxes[4] = {m_ui->optionACheckBox, m_ui->optionBCheckBox,
                                       m_ui->optionCCheckBox, m_ui->optionDCheckBox};
    m_pSingleGroup->setExclusive(false);
    m_pJudgeGroup->setExclusive(false);
    for (int i = 0; i < 4; ++i) {
        const QString letter = QLatin1String(kLetters[i]);
        SetOptionText(radios[i], question.options[i]);
        radios[i]->setChecked(question.type == kSingleChoice && yours == letter);
        SetOptionText(boxes[i], question.options[i]);
        boxes[i]->setChecked(question.type == kMultipleChoice && yours.contains(letter));
    }
    m_ui->trueRadio->setChecked(question.type == kTrueFalse && yours == QLatin1String("A"));
    m_ui->falseRadio->setChecked(question.type == kTrueFalse && yours == QLatin1String("B"));
    m_pSingleGroup->setExclusive(true);
    m_pJudgeGroup->setExclusive(true);
    update();
}

void CSeeAchievement::OnPrevQuestion() {
    if (m_nCurrent <= 1) {
        Seam().Notice(QStringLiteral("已经是第1题了！"), kNoticeTitle);
        return;
    }
    ShowQuestion(m_nCurrent - 1);
}

void CSeeAchievement::OnNextQuestion() {
    if (m_nCurrent >= m_counts.Total()) {
        Seam().Notice(QStringLiteral("已经是最后一题了！"), kNoticeTitle);
        return;
    }
    ShowQuestion(m_nCurrent + 1);
}

void CSeeAchievement::OnNumberClicked(int number) {
    ShowQuestion(number);
}

void CSeeAchievement::OnBack() {
    m_bLeaving = true;
    GoToScreen(this, ScreenId::ScoreReport, m_values.ToArgs());
}

void CSeeAchievement::closeEvent(QCloseEvent* event) {
    // The close box leads back to the report like "返回".
    event->ignore();
    if (!m_bLeaving) {
        OnBack();
    }
}

void CSeeAchievement::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawPicture(painter, kWatermarkPicture, QRect(40, 450, 240, 160));
}
