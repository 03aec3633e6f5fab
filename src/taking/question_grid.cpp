/*
 * Draws and runs the clickable number grid of the question screens. QuestionGrid::Build places,
 * inside a scrolled content widget, a heading for each section that has questions and one
 * QuestionNumberLabel per question. Numbers run on across sections in single, true/false, multiple
 * order, and each label's Clicked is forwarded as NumberClicked. SetMarks and SetCurrent pass
 * state to the labels, which keep their own mark picture number and current flag, renew their
 * accessible name and repaint. Each label paints one of three looks chosen by its mark, then draws
 * the current outline and the focus ring over it.
 */
#include "taking/question_grid.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "look/look.h"

namespace {

// Grid geometry, in pixels of the grid's content: headings at the left, five
// numbers a row to their right.
constexpr int kHeadingLeft = 10;
constexpr int kHeadingWidth = 72;
constexpr int kNumbersLeft = 90;
constexpr int kTop = 10;
constexpr int kColumnPitch = 35;
constexpr int kRowPitch = 20;
constexpr int kCellWidth = 30;
constexpr int kCellHeight = 15;
constexpr int kPerRow = 5;
// The right edge of the fifth cell plus a 10-pixel margin: 90 + 35 × 4 + 30 + 10 = 270 pixels, the
// fixed width of the content.
constexpr int kContentWidth = kNumbersLeft + kColumnPitch * (kPerRow - 1) + kCellWidth + 10;

const QColor kCellBorder = kFieldBorderColour;
const QColor kCellText(30, 41, 59);
const QColor kCurrentOutline = kAccentColour;
const QColor kHeadingText(25, 65, 120);
const QColor kFocusRing(200, 90, 20);

// The part of a mark picture that is not transparent.
QRect OpaqueBounds(const QImage& image) {
    // A null rectangle at first; uniting it with each kept pixel grows it to the smallest box
    // holding them all, and an image with no kept pixel leaves it empty.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixels with an alpha of 24 or less are left out of the box.
            if (qAlpha(image.pixel(x, y)) > 24) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Rows rounded up: 11 questions give (11 + 4) / 5 = 3 rows, 5 give 1, and 0 gives 0.
int RowsFor(int count) {
    return (count + kPerRow - 1) / kPerRow;
}

// The base font's family is kept but its size is fixed at 12 pixels, so the cells do not follow
// the point size of the widget font.
QFont GridFont(const QFont& base, bool bold) {
    QFont font = base;
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

}  // namespace

// Numerals go by position among the sections present: with 0 single, 5 true/false and 3 multiple
// choice, heading 0 stays empty, heading 1 takes the first numeral and heading 2 the second,
// unlike SectionNumeral, whose numeral is fixed by type.
std::array<QString, 3> GridHeadingTexts(const TypeCounts& counts) {
    static const QString numerals[] = {QStringLiteral("一、"), QStringLiteral("二、"),
                                       QStringLiteral("三、")};
    const int sectionCounts[] = {counts.single, counts.judge, counts.multi};
    const QString names[] = {kSingleChoice, kTrueFalse, kMultipleChoice};
    std::array<QString, 3> headings;
    // Counts the sections met so far that have questions; it picks the next numeral.
    int present = 0;
    for (int i = 0; i < 3; ++i) {
        if (sectionCounts[i] > 0) {
            headings[i] = numerals[present++] + names[i];
        }
    }
    return headings;
}

QString SectionNumeral(const QString& type) {
    if (type == kSingleChoice) {
        return QStringLiteral("一、");
    }
    if (type == kTrueFalse) {
        return QStringLiteral("二、");
    }
    if (type == kMultipleChoice) {
        return QStringLiteral("三、");
    }
    return QString();
}

// ---- QuestionNumberLabel ----

QuestionNumberLabel::QuestionNumberLabel(int number, QWidget* parent)
    : QLabel(QString::number(number), parent), m_number(number) {
    // Each cell gets its own object name from its number, such as question7Label.
    setObjectName(QStringLiteral("question%1Label").arg(number));
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("第%1题").arg(number));
    // Strong focus lets the cell take focus by Tab or by click, which keyPressEvent needs to see
    // Space and Enter.
    setFocusPolicy(Qt::StrongFocus);
    LetControlTakeEnter(this);
    UpdateAccessibleName();
}

void QuestionNumberLabel::UpdateAccessibleName() {
    QString state;
    // Only these three pictures add a state word; 0 and any other picture number leave just the
    // number.
    switch (m_mark) {
        case kAnsweredBarPicture:
            state = QStringLiteral("已答");
            break;
        case kRightMarkPicture:
            state = QStringLiteral("正确");
            break;
        case kWrongMarkPicture:
            state = QStringLiteral("错误");
            break;
        default:
            break;
    }
    QString name = QStringLiteral("第%1题").arg(m_number);
    if (!state.isEmpty()) {
        name += QLatin1Char(' ') + state;
    }
    setAccessibleName(name);
    // The description is cleared again once the cell is no longer current.
    setAccessibleDescription(m_isCurrent ? QStringLiteral("当前题") : QString());
}

void QuestionNumberLabel::SetMark(int picture) {
    // Setting the value it already has does nothing: no name update and no repaint.
    if (picture != m_mark) {
        m_mark = picture;
        UpdateAccessibleName();
        update();
    }
}

void QuestionNumberLabel::SetCurrent(bool current) {
    if (current != m_isCurrent) {
        m_isCurrent = current;
        UpdateAccessibleName();
        update();
    }
}

void QuestionNumberLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Sends the same signal as a mouse click, and the accepted event does not travel on to
            // the parent widgets.
            emit Clicked(m_number);
            event->accept();
            return;
        default:
            QLabel::keyPressEvent(event);
    }
}

// A repaint on each focus change, because paintEvent draws the dashed ring from hasFocus().
void QuestionNumberLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    update();
}

void QuestionNumberLabel::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    update();
}

void QuestionNumberLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset keeps a one-pixel border inside the widget and on whole pixels.
    const QRectF cell = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QImage mark;
    QRect markBounds;
    // With mark 0 or a failed load, markBounds stays empty and the plain look is drawn.
    if (m_mark != 0 && LoadPngResource(m_mark, QStringLiteral("PNG"), &mark)) {
        // Found once per picture.
        static std::map<int, QRect> bounds;
        auto it = bounds.find(m_mark);
        if (it == bounds.end()) {
            it = bounds.emplace(m_mark, OpaqueBounds(mark)).first;
        }
        markBounds = it->second;
    }
    // An empty box covers no mark, a failed load and a picture with no opaque pixel alike.
    if (markBounds.isEmpty()) {
        painter.setPen(kCellBorder);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(cell, 3, 3);
        painter.setPen(kCellText);
        painter.setFont(GridFont(font(), false));
        painter.drawText(rect(), Qt::AlignCenter, text());
    } else if (m_mark == kAnsweredBarPicture) {
        // The green bar fills the cell; the number stays readable on it.
        painter.drawImage(cell, mark, markBounds);
        painter.setPen(Qt::white);
        painter.setFont(GridFont(font(), true));
        painter.drawText(rect(), Qt::AlignCenter, text());
    } else {
        // Right and wrong: a tinted cell, the number at the left and a small
        // mark at the right, each in its own part so that even "190" stays
        // clear of the tick or cross.
        const bool right = m_mark == kRightMarkPicture;
        painter.setPen(right ? QColor(120, 190, 140) : QColor(222, 140, 140));
        painter.setBrush(right ? QColor(232, 247, 236) : QColor(253, 236, 236));
        painter.drawRoundedRect(cell, 3, 3);
        // For a 30 × 15 cell the mark is at most 9 pixels high; with opaque bounds of 20 × 16 it
        // becomes 20 × 9 / 16 = 11 wide, placed at x = 30 − 11 − 2 = 17, y = (15 − 9) / 2 = 3.
        const int markHeight = std::min(markBounds.height(), height() - 6);
        const int markWidth = markBounds.width() * markHeight / std::max(markBounds.height(), 1);
        const QRect markRect(width() - markWidth - 2, (height() - markHeight) / 2, markWidth,
                             markHeight);
        painter.drawImage(markRect, mark, markBounds);
        QFont small = GridFont(font(), false);
        // The number takes the part from x = 2 up to 3 pixels left of the mark: with the mark at
        // 17 that is 14 pixels wide.
        const QRect numberRect(2, 0, markRect.left() - 3, height());
        // Shrinks one pixel at a time from 12 until the number fits, stopping at 7 pixels whether
        // or not it fits.
        while (small.pixelSize() > 7 &&
               QFontMetrics(small).horizontalAdvance(text()) > numberRect.width()) {
            small.setPixelSize(small.pixelSize() - 1);
        }
        painter.setFont(small);
        painter.setPen(kCellText);
        // Right-aligned so the number ends just before the mark.
        painter.drawText(numberRect, Qt::AlignVCenter | Qt::AlignRight, text());
    }
    // Drawn after the cell look so the outline shows over any of the three; the 2-pixel pen is
    // inset by 1 to stay inside the widget.
    if (m_isCurrent) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kCurrentOutline, 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
    if (hasFocus()) {
        // The keyboard focus: a dashed ring, distinct from the current number.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kFocusRing, 1, Qt::DashLine));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
}

void QuestionNumberLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release inside the cell counts, so pressing and dragging off the cell
    // does not select it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Clicked(m_number);
    }
    QLabel::mouseReleaseEvent(event);
}

// ---- QuestionGrid ----

QuestionGrid::QuestionGrid(QWidget* parent) : QScrollArea(parent), m_content(new QWidget) {
    // No horizontal bar: the content width is fixed at kContentWidth.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    // The content keeps the size Build gives it, so a tall grid scrolls instead of being squeezed
    // into the viewport.
    setWidgetResizable(false);
    viewport()->setBackgroundRole(QPalette::Base);
    m_content->setObjectName(QStringLiteral("gridContentWidget"));
    m_content->setAutoFillBackground(false);
    setWidget(m_content);  // the scroll area owns the content
    // Starts as an empty grid: no labels, no headings, content 270 × 20.
    Build(TypeCounts());
}

QuestionGrid::~QuestionGrid() = default;

// The labels and headings are children of m_content and are deleted here directly, before Build
// makes new ones.
void QuestionGrid::Clear() {
    for (QuestionNumberLabel* label : m_numbers) {
        delete label;
    }
    m_numbers.clear();
    // Nulling each slot makes HeadingLabel return null for a section the next grid lacks.
    for (QLabel*& heading : m_headings) {
        delete heading;
        heading = nullptr;
    }
    // No number is current in a new grid.
    m_current = 0;
}

void QuestionGrid::Build(const TypeCounts& counts) {
    Clear();
    const std::array<QString, 3> headings = GridHeadingTexts(counts);
    const int sectionCounts[] = {counts.single, counts.judge, counts.multi};
    static const char* const headingNames[] = {"singleHeadingLabel", "judgeHeadingLabel",
                                               "multiHeadingLabel"};
    const QFont cellFont = GridFont(font(), false);
    const QFont headingFont = GridFont(font(), true);

    int row = 0;
    int number = 1;
    for (int section = 0; section < 3; ++section) {
        // A negative count counts as zero: no heading, and the numbering is unchanged.
        const int count = std::max(sectionCounts[section], 0);
        if (count == 0) {
            continue;
        }
        auto* heading = new QLabel(headings[section], m_content);
        heading->setObjectName(QLatin1String(headingNames[section]));
        heading->setFont(headingFont);
        QPalette palette = heading->palette();
        palette.setColor(QPalette::WindowText, kHeadingText);
        heading->setPalette(palette);
        // The heading stands on the first row of its section, level with that section's first
        // numbers and one pixel taller than a cell.
        heading->setGeometry(kHeadingLeft, kTop + kRowPitch * row, kHeadingWidth, kCellHeight + 1);
        m_headings[section] = heading;
        // number carries on across sections: with 7 single choice, the true/false numbers start at
        // 8. The 7th single-choice question (i = 6) sits in column 1 of the section's second row.
        for (int i = 0; i < count; ++i, ++number) {
            auto* label = new QuestionNumberLabel(number, m_content);
            label->setFont(cellFont);
            label->setGeometry(kNumbersLeft + kColumnPitch * (i % kPerRow),
                               kTop + kRowPitch * (row + i / kPerRow), kCellWidth, kCellHeight);
            connect(label, &QuestionNumberLabel::Clicked, this, &QuestionGrid::NumberClicked);
            m_numbers.push_back(label);
        }
        // With 7 single choice, 2 rows are used and the true/false heading lands on row 2, at y =
        // 10 + 20 × 2 = 50.
        row += RowsFor(count);
    }
    // 10 pixels above and below plus 20 per row: 3 rows give a height of 80.
    m_content->resize(kContentWidth, kTop * 2 + kRowPitch * row);
    // Children added to a widget that is already shown stay hidden until shown, so every new label
    // and heading is shown here.
    for (QuestionNumberLabel* label : m_numbers) {
        label->show();
    }
    for (QLabel* heading : m_headings) {
        if (heading) {
            heading->show();
        }
    }
    // A new grid always opens scrolled to the top.
    verticalScrollBar()->setValue(0);
}

QuestionNumberLabel* QuestionGrid::NumberLabel(int number) const {
    if (number < 1 || number > Count()) {
        return nullptr;
    }
    // Numbers are consecutive from 1, so number n is at index n − 1.
    return m_numbers[static_cast<size_t>(number - 1)];
}

QLabel* QuestionGrid::HeadingLabel(int section) const {
    if (section < 0 || section > 2) {
        return nullptr;
    }
    return m_headings[static_cast<size_t>(section)];
}

// A number missing from the map loses its mark; map entries for numbers outside the grid are
// ignored.
void QuestionGrid::SetMarks(const std::map<int, int>& marks) {
    for (QuestionNumberLabel* label : m_numbers) {
        const auto it = marks.find(label->Number());
        label->SetMark(it == marks.end() ? 0 : it->second);
    }
}

void QuestionGrid::SetCurrent(int number) {
    // An old number of 0 or out of range has no label and is skipped.
    if (QuestionNumberLabel* old = NumberLabel(m_current)) {
        old->SetCurrent(false);
    }
    // Stored even when it matches no label, in which case nothing is outlined.
    m_current = number;
    if (QuestionNumberLabel* label = NumberLabel(number)) {
        label->SetCurrent(true);
        // The vertical margin of one row pitch keeps some space above and below the cell when it
        // is scrolled into view.
        ensureWidgetVisible(label, 0, kRowPitch);
    }
}
