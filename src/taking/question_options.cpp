/*
 * Lays out and runs the answer controls of a question screen, and fits option texts onto buttons.
 * QuestionOptions makes every control once and places each at a rectangle of a 490 × 240 design
 * kept in m_designRects; resizeEvent scales those rectangles to the widget's size. Show picks the
 * controls for the type, fills the four option texts through SetOptionText and checks the stored
 * answer while m_showing keeps ChoiceChanged quiet. Answer reads the checked controls back as a
 * letter answer. SetOptionText keeps the unbroken text and the button's first font as properties,
 * so a later call at a new width starts again from them.
 */
#include "taking/question_options.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>

#include "look/look.h"
#include "records/exam_questions.h"
#include "records/vocabulary.h"

namespace {

// The size the options are laid out for; the screens place the panel at
// (340, 290) of their 894 × 678 design.
constexpr int kDesignWidth = 490;
constexpr int kDesignHeight = 240;

// Option rows are 60 pixels apart and 48 high, so the fourth ends at 6 + 180 + 48 = 234, inside
// the design height of 240.
QRect OptionRect(int i) {
    return QRect(40, 6 + 60 * i, 436, 48);
}
// Letters sit at the left of their option rows, 16 pixels below each row's top.
QRect LetterRect(int i) {
    return QRect(12, 22 + 60 * i, 24, 20);
}

const char* const kLetters[4] = {"A", "B", "C", "D"};

// Names of the dynamic properties that SetOptionText keeps on each button.
const char* const kOptionTextProperty = "kelvoOptionText";
const char* const kOptionFontProperty = "kelvoOptionBaseFont";

// The lines of one paragraph broken at the given width.
QStringList WrapParagraph(const QString& paragraph, const QFont& font, int width) {
    QStringList lines;
    // An empty paragraph still gives one empty line, so blank lines between paragraphs survive.
    if (paragraph.isEmpty()) {
        lines << QString();
        return lines;
    }
    QTextLayout layout(paragraph, font);
    QTextOption option;
    // Breaks at word boundaries where it can, and anywhere inside a word or text with no spaces
    // that is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // createLine returns an invalid line once all the text is placed; each line is given the full
    // width.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString text = paragraph.mid(line.textStart(), line.textLength());
        // Spaces where a line broke are trimmed from its end.
        while (text.endsWith(QLatin1Char(' '))) {
            text.chop(1);
        }
        lines << text;
    }
    layout.endLayout();
    return lines;
}

QStringList WrapText(const QString& text, const QFont& font, int width) {
    QStringList lines;
    QString plain = text;
    // Carriage returns are dropped, so CR LF text splits into the same paragraphs as LF text.
    plain.remove(QLatin1Char('\r'));
    for (const QString& paragraph : plain.split(QLatin1Char('\n'))) {
        lines += WrapParagraph(paragraph, font, width);
    }
    return lines;
}

}  // namespace

void ApplyQuestionScreenLook(QWidget* screen, const QString& style) {
    QPalette look = screen->palette();
    look.setColor(QPalette::Window, kQuestionScreenGround);
    look.setColor(QPalette::WindowText, Qt::black);
    look.setColor(QPalette::Text, Qt::black);
    look.setColor(QPalette::ButtonText, Qt::black);
    screen->setPalette(look);
    screen->setAutoFillBackground(true);
    // The screen's own rules come after the shared ones, so where both match with equal
    // specificity the screen's rule wins.
    screen->setStyleSheet(
        QStringLiteral(
            "QLabel#examNameLabel { font-size: 20px; font-weight: bold; }"
            "QLabel#sectionLabel, QLabel#numberLabel, QLabel#typeScoreLabel { font-weight: bold; }"
            "QPlainTextEdit#stemEdit { background: white; border: 1px solid %1;"
            " border-radius: 4px; padding: 2px; font-size: 14px; }"
            "QRadioButton:focus, QCheckBox:focus { background: #dbe8f7; border-radius: 3px; }")
            .arg(kFieldBorderColour.name()) +
        style);
}

void SetOptionText(QAbstractButton* button, const QString& text) {
    // The text is kept before wrapping, so OptionTextOf and a later refit get it without line
    // breaks.
    button->setProperty(kOptionTextProperty, text);
    // The font the form gave the button, before any shrinking for a long text.
    QVariant base = button->property(kOptionFontProperty);
    // Recorded on the first call only; later calls start from it, so a font shrunk for one long
    // text does not carry over to the next.
    if (!base.isValid()) {
        base = button->font();
        button->setProperty(kOptionFontProperty, base);
    }
    QFont font = base.value<QFont>();

    const bool isCheckBox = qobject_cast<QCheckBox*>(button) != nullptr;
    QStyle* style = button->style();
    // The room left of the text is the indicator width plus its label spacing; the text width
    // takes 8 more pixels off and is never below 20.
    const int indicator = style->pixelMetric(isCheckBox ? QStyle::PM_IndicatorWidth
                                                        : QStyle::PM_ExclusiveIndicatorWidth,
                                             nullptr, button) +
                          style->pixelMetric(isCheckBox ? QStyle::PM_CheckBoxLabelSpacing
                                                        : QStyle::PM_RadioButtonLabelSpacing,
                                             nullptr, button);
    const int width = std::max(button->width() - indicator - 8, 20);

    // Smaller type until the text fits the height; the smallest size shows
    // what fits. An ampersand in an option is text, not a shortcut.
    const auto shownText = [&] {
        return WrapText(text, font, width)
            .join(QLatin1Char('\n'))
            .replace(QLatin1Char('&'), QStringLiteral("&&"));
    };
    QString shown = shownText();
    // Steps down 0.5 point until the wrapped text fits the button height or the size reaches 7.5:
    // from 10.5 that is at most 6 steps. Measuring with TextShowMnemonic counts each doubled
    // ampersand as one.
    while (font.pointSizeF() > 7.5 &&
           QFontMetrics(font).size(Qt::TextShowMnemonic, shown).height() > button->height()) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        shown = shownText();
    }
    button->setFont(font);
    button->setText(shown);
}

QString OptionTextOf(const QAbstractButton* button) {
    return button->property(kOptionTextProperty).toString();
}

// ---- QuestionOptions ----

QuestionOptions::QuestionOptions(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("questionOptions"));
    // Options read a little larger than the labels around them.
    const auto enlarge = [](QAbstractButton* option) {
        QFont font = option->font();
        font.setPointSizeF(10.5);
        option->setFont(font);
    };
    // Both groups are children of this. The radio buttons go into the single group and the
    // true/false pair into the judge group; the check boxes have no group, so any mix of them can
    // be checked.
    m_singleGroup = new QButtonGroup(this);
    m_judgeGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        const QString letter = QLatin1String(kLetters[i]);
        m_letters[i] = new QLabel(letter + QStringLiteral("、"), this);
        m_letters[i]->setObjectName(QStringLiteral("option%1LetterLabel").arg(letter));
        // Every control is recorded with its design rectangle, which resizeEvent scales.
        m_designRects.emplace_back(m_letters[i], LetterRect(i));

        m_radios[i] = new QRadioButton(this);
        m_radios[i]->setObjectName(QStringLiteral("option%1Radio").arg(letter));
        m_radios[i]->setAccessibleName(QStringLiteral("选项") + letter);
        enlarge(m_radios[i]);
        m_singleGroup->addButton(m_radios[i]);
        m_designRects.emplace_back(m_radios[i], OptionRect(i));

        m_checks[i] = new QCheckBox(this);
        m_checks[i]->setObjectName(QStringLiteral("option%1CheckBox").arg(letter));
        m_checks[i]->setAccessibleName(QStringLiteral("选项") + letter);
        enlarge(m_checks[i]);
        m_designRects.emplace_back(m_checks[i], OptionRect(i));
        // The letter names the control it stands beside.
        m_letters[i]->setBuddy(m_radios[i]);
    }
    m_trueLetter = new QLabel(QStringLiteral("A、"), this);
    m_trueLetter->setObjectName(QStringLiteral("trueLetterLabel"));
    m_falseLetter = new QLabel(QStringLiteral("B、"), this);
    m_falseLetter->setObjectName(QStringLiteral("falseLetterLabel"));
    m_trueRadio = new QRadioButton(QStringLiteral("正确"), this);
    m_trueRadio->setObjectName(QStringLiteral("trueRadio"));
    m_falseRadio = new QRadioButton(QStringLiteral("错误"), this);
    m_falseRadio->setObjectName(QStringLiteral("falseRadio"));
    for (QRadioButton* radio : {m_trueRadio, m_falseRadio}) {
        enlarge(radio);
        m_judgeGroup->addButton(radio);
    }
    m_trueLetter->setBuddy(m_trueRadio);
    m_falseLetter->setBuddy(m_falseRadio);
    // In an exclusive group one click toggles both the button that is cleared and the one that is
    // checked, so ChoiceChanged can be sent twice for a single change.
    const auto changed = [this] {
        if (!m_showing) {
            emit ChoiceChanged();
        }
    };
    for (QAbstractButton* option : std::initializer_list<QAbstractButton*>{
             m_radios[0], m_radios[1], m_radios[2], m_radios[3], m_checks[0], m_checks[1],
             m_checks[2], m_checks[3], m_trueRadio, m_falseRadio}) {
        connect(option, &QAbstractButton::toggled, this, changed);
    }
    m_designRects.emplace_back(m_trueLetter, QRect(64, 44, 24, 20));
    m_designRects.emplace_back(m_falseLetter, QRect(204, 44, 24, 20));
    m_designRects.emplace_back(m_trueRadio, QRect(94, 42, 60, 20));
    m_designRects.emplace_back(m_falseRadio, QRect(236, 42, 60, 20));
    // Places each control at its design rectangle, the layout at a scale of 1.
    for (const auto& [control, design] : m_designRects) {
        control->setGeometry(design);
    }
    resize(kDesignWidth, kDesignHeight);
    // Ends with an empty type: every control hidden and every option text empty until the first
    // real Show.
    Show(QString(), {}, QString());
}

QuestionOptions::~QuestionOptions() = default;

void QuestionOptions::Show(const QString& type, const std::array<QString, 4>& options,
                           const QString& answer) {
    m_type = type;
    // Set before any control changes, so the toggles below send no ChoiceChanged.
    m_showing = true;
    const bool single = type == kSingleChoice;
    const bool multi = type == kMultipleChoice;
    const bool judge = type == kTrueFalse;
    // A group that must show no choice has to let go of its exclusivity.
    m_singleGroup->setExclusive(false);
    m_judgeGroup->setExclusive(false);
    for (int i = 0; i < 4; ++i) {
        const QString letter = QLatin1String(kLetters[i]);
        m_letters[i]->setVisible(single || multi);
        m_letters[i]->setBuddy(multi ? static_cast<QWidget*>(m_checks[i]) : m_radios[i]);
        m_radios[i]->setVisible(single);
        m_checks[i]->setVisible(multi);
        // Both the radio and the check box get every text, shown or not, and resizeEvent refits
        // all eight.
        SetOptionText(m_radios[i], options[i]);
        SetOptionText(m_checks[i], options[i]);
        // A single-choice answer must equal the letter; a multiple-choice answer checks each
        // letter it contains, so "ACD" checks A, C and D.
        m_radios[i]->setChecked(single && answer == letter);
        m_checks[i]->setChecked(multi && answer.contains(letter));
    }
    for (QWidget* control :
         {static_cast<QWidget*>(m_trueRadio), static_cast<QWidget*>(m_falseRadio),
          static_cast<QWidget*>(m_trueLetter), static_cast<QWidget*>(m_falseLetter)}) {
        control->setVisible(judge);
    }
    // For true/false, "A" checks the true button and "B" the false one.
    m_trueRadio->setChecked(judge && answer == QLatin1String("A"));
    m_falseRadio->setChecked(judge && answer == QLatin1String("B"));
    // Each group has at most one checked button here, so exclusivity can be restored without
    // clearing any choice.
    m_singleGroup->setExclusive(true);
    m_judgeGroup->setExclusive(true);
    m_showing = false;
}

QString QuestionOptions::Answer() const {
    // Reads by the type of the last Show; any other type gives an empty answer.
    if (m_type == kSingleChoice) {
        for (int i = 0; i < 4; ++i) {
            if (m_radios[i]->isChecked()) {
                return QLatin1String(kLetters[i]);
            }
        }
    } else if (m_type == kTrueFalse) {
        if (m_trueRadio->isChecked()) {
            return QStringLiteral("A");
        }
        if (m_falseRadio->isChecked()) {
            return QStringLiteral("B");
        }
    } else if (m_type == kMultipleChoice) {
        return MultipleChoiceAnswer(m_checks[0]->isChecked(), m_checks[1]->isChecked(),
                                    m_checks[2]->isChecked(), m_checks[3]->isChecked());
    }
    return {};
}

void QuestionOptions::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Separate scales per axis: a width of 735 gives sx = 1.5, so an option rectangle at x 40, 436
    // wide becomes x 60, 654 wide.
    const double sx = width() / double(kDesignWidth);
    const double sy = height() / double(kDesignHeight);
    for (const auto& [control, design] : m_designRects) {
        control->setGeometry(qRound(design.x() * sx), qRound(design.y() * sy),
                             qRound(design.width() * sx), qRound(design.height() * sy));
    }
    // Option texts break anew for their new width.
    for (int i = 0; i < 4; ++i) {
        SetOptionText(m_radios[i], OptionTextOf(m_radios[i]));
        SetOptionText(m_checks[i], OptionTextOf(m_checks[i]));
    }
}
