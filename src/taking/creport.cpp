/*
 * Shows the graded result as a fixed-size certificate card: the exam name, the score with one
 * decimal and a pass or fail mark, all coloured from a style sheet keyed to the verdict. "查看"
 * moves to the answer review with the same values. Every other way out (the exit button, Esc,
 * Return, Enter, the close box) funnels into OnExit. OnExit empties the exam's question table once
 * and ends the program. The m_leaving flag makes OnExit run only once, and lets a later reject()
 * close the dialog for real.
 */
#include "creport.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "data/adoconn.h"
#include "data/schema.h"
#include "look/connect_or_say.h"
#include "look/navigation.h"
#include "records/exam_questions.h"
#include "ui_creport.h"

namespace {

// A certificate card: ivory paper with a double gold frame.
const QColor kPaper(253, 250, 241);
// Used for both frames, the rule and the diamond.
const QColor kGold(184, 149, 74);
const QColor kPassColour(21, 128, 61);
const QColor kFailColour(185, 28, 28);

}  // namespace

CReport::CReport(const ReportValues& values, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CReport>()), m_values(values) {
    m_ui->setupUi(this);
    setFixedSize(480, 360);

    const bool passed = m_values.passed;
    // Both %1 in the style sheet get this one colour, so the pass label's text, its round border
    // and the message label share it.
    const QColor verdict = passed ? kPassColour : kFailColour;
    setStyleSheet(
        QStringLiteral(
            "QLabel { color: #1e293b; background: transparent; }"
            "QLabel#examNameLabel { font-family: 'AR PL UKai CN'; font-size: 20pt;"
            " font-weight: bold; color: #7a4e12; }"
            "QLabel#scoreCaptionLabel, QLabel#passCaptionLabel, QLabel#scoreUnitLabel"
            " { font-size: 13pt; }"
            "QLabel#scoreLabel { font-size: 30pt; font-weight: bold; color: #b91c1c; }"
            "QLabel#passLabel { font-size: 20pt; font-weight: bold; color: %1;"
            " border: 3px solid %1; border-radius: 29px; }"
            "QLabel#messageLabel { font-family: 'AR PL UKai CN'; font-size: 16pt; color: %1; }"
            "QPushButton { font-size: 11pt; border-radius: 5px; padding: 4px 10px; }"
            "QPushButton#viewButton { background: #9a7a35; color: white; border: 1px solid "
            "#7a5e22; }"
            "QPushButton#viewButton:hover { background: #ad8a40; }"
            "QPushButton#viewButton:pressed { background: #7a5e22; }"
            "QPushButton#exitButton { background: white; color: #5b4520; border: 1px solid "
            "#b8954a; }"
            "QPushButton#exitButton:hover { background: #fbf3df; }"
            "QPushButton#exitButton:pressed { background: #f1e4c2; }")
            .arg(verdict.name()));

    // The tooltip keeps the full name, because the label text below may be cut.
    m_ui->examNameLabel->setToolTip(m_values.examName);
    // Gives one decimal place, e.g. a score of 92 shows as "92.0".
    m_ui->scoreLabel->setText(QString::asprintf("%.1f", m_values.score));
    if (passed) {
        m_ui->passLabel->setText(QStringLiteral("是"));
        m_ui->messageLabel->setText(QStringLiteral("恭喜您,顺利通过了考试！"));
    } else {
        m_ui->passLabel->setText(QStringLiteral("否"));
        m_ui->messageLabel->setText(QStringLiteral("请继续努力,加油！加油！！"));
    }
    // A long exam name is cut with an ellipsis rather than running off the card.
    m_ui->examNameLabel->ensurePolished();
    const QFontMetrics metrics(m_ui->examNameLabel->font());
    m_ui->examNameLabel->setText(metrics.elidedText(m_values.examName, Qt::ElideRight, 400));

    connect(m_ui->viewButton, &QPushButton::clicked, this, &CReport::OnViewExam);
    connect(m_ui->exitButton, &QPushButton::clicked, this, &CReport::OnExit);
}

CReport::~CReport() = default;

void CReport::OnViewExam() {
    GoToScreen(this, ScreenId::AnswerReview, m_values.ToArgs());
}

void CReport::OnExit() {
    // A second call, e.g. through reject() while the exit is unwinding, returns at once, so the
    // table is not cleared twice.
    if (m_leaving) {
        return;
    }
    m_leaving = true;
    // However the report is left other than to the review, the exam's
    // questions go with it.
    CADOConn exam;
    // Without a connection the table is left as it is, but the program still exits.
    if (ConnectOrSay(exam, kExamDb)) {
        ClearExamQuestions(exam);
    }
    OnExitProgram();
}

// The close box and Esc reach here; before OnExit has run they are sent through it.
void CReport::reject() {
    if (m_leaving) {
        QDialog::reject();  // the exit step unwinding the screen
        return;
    }
    OnExit();
}

void CReport::keyPressEvent(QKeyEvent* event) {
    // Handled here rather than by QDialog, whose Return/Enter would press a default button and
    // whose Esc would call reject().
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OnExit();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void CReport::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The paper fill covers the whole widget before the frames are drawn on it.
    painter.fillRect(rect(), kPaper);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kGold, 3));
    // The .5 offsets centre the pen on pixel centres: the 3 px outer frame covers 8 to 11 px from
    // the edge, and the 1 px inner frame stays sharp under antialiasing.
    painter.drawRect(QRectF(rect()).adjusted(9.5, 9.5, -9.5, -9.5));
    painter.setPen(QPen(kGold, 1));
    painter.drawRect(QRectF(rect()).adjusted(15.5, 15.5, -15.5, -15.5));

    // A rule with a small diamond under the exam name.
    const qreal y = m_ui->examNameLabel->geometry().bottom() + 12.5;
    // At the fixed width of 480, middle is 240: the lines run 90–230 and 250–390, and the diamond
    // spans 235–245, leaving 5 px gaps.
    const qreal middle = width() / 2.0;
    painter.drawLine(QPointF(90, y), QPointF(middle - 10, y));
    painter.drawLine(QPointF(middle + 10, y), QPointF(width() - 90, y));
    QPainterPath diamond;
    diamond.moveTo(middle, y - 5);
    diamond.lineTo(middle + 5, y);
    diamond.lineTo(middle, y + 5);
    diamond.lineTo(middle - 5, y);
    diamond.closeSubpath();
    painter.fillPath(diamond, kGold);
}
