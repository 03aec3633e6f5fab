#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <utility>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;

// The look of the two question screens (the exam and its review): black text
// on a pale blue ground, white fields, the watermark under the grid.
inline const QColor kQuestionScreenGround(240, 248, 255);
inline const QRect kQuestionWatermarkRect(40, 450, 240, 160);
// Puts an option text on a radio button or check box. Buttons do not wrap, so
// the text is broken into lines that fit the button's width, and a text too
// long for its height gets a smaller font.
void SetOptionText(QAbstractButton* button, const QString& text);
// The text last given to SetOptionText, without the line breaks.
QString OptionTextOf(const QAbstractButton* button);

// Gives a question screen its ground and the shared styles; `style` adds the
// screen's own rules.
void ApplyQuestionScreenLook(QWidget* screen, const QString& style);

// The options of the question on screen, shared by the exam and the review:
// four single-choice radio buttons, four multiple-choice check boxes and the
// true/false pair, with their letters. Only the controls of the question's
// type are shown. Laid out for 490 × 240 pixels and scaled with its size.
class QuestionOptions : public QWidget {
    Q_OBJECT

public:
    explicit QuestionOptions(QWidget* parent = nullptr);
    ~QuestionOptions() override;

    // Shows the controls of `type` (none for any other text) with the option
    // texts A … D, and the stored answer chosen.
    void Show(const QString& type, const std::array<QString, 4>& options, const QString& answer);
    // The answer value chosen on screen for the type shown; empty when none
    // is chosen, or fewer than two boxes of a multiple-choice question.
    QString Answer() const;

signals:
    // The examinee changed a choice (never sent while Show sets the choices).
    void ChoiceChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<QRadioButton*, 4> m_radios{};
    std::array<QCheckBox*, 4> m_checks{};
    std::array<QLabel*, 4> m_letters{};
    QRadioButton* m_trueRadio = nullptr;
    QRadioButton* m_falseRadio = nullptr;
    QLabel* m_trueLetter = nullptr;
    QLabel* m_falseLetter = nullptr;
    QButtonGroup* m_singleGroup = nullptr;
    QButtonGroup* m_judgeGroup = nullptr;
    QString m_type;
    bool m_showing = false;
    std::vector<std::pair<QWidget*, QRect>> m_designRects;  // children, all owned by this
};
