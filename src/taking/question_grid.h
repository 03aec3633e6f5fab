#pragma once

#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "records/exam_sheet.h"

class QAbstractButton;
class QButtonGroup;

// The section headings of the number grid, single choice first; an empty text
// for a section without questions. A heading counts only the sections that are
// there ("一、判断题" when there is no single choice).
std::array<QString, 3> GridHeadingTexts(const TypeCounts& counts);

// The numeral shown beside a question of that type ("一、", "二、", "三、"),
// fixed by the type whatever sections the paper has; empty for anything else.
QString SectionNumeral(const QString& type);

// Puts an option text on a radio button or check box. Buttons do not wrap, so
// the text is broken into lines that fit the button's width, and a text too
// long for its height gets a smaller font.
void SetOptionText(QAbstractButton* button, const QString& text);
// The text last given to SetOptionText, without the line breaks.
QString OptionTextOf(const QAbstractButton* button);

// The option controls of a question area; only those of the question's type
// are shown.
struct OptionControls {
    std::array<QWidget*, 4> radios;   // single choice A … D
    std::array<QWidget*, 4> letters;  // "A、" … "D、" of single and multiple choice
    std::array<QWidget*, 4> judge;    // 正确, 错误 and their letters
    std::array<QWidget*, 4> checks;   // multiple choice A … D
};
void ShowOptionControls(const QString& type, const OptionControls& controls);

// Gives the option buttons their font and groups the radio buttons so that one
// choice excludes the others. Returns the single-choice and the true/false
// group, both owned by `owner`.
std::pair<QButtonGroup*, QButtonGroup*> PrepareOptionButtons(
    QObject* owner, const std::array<QAbstractButton*, 4>& radios,
    const std::array<QAbstractButton*, 4>& checks, const std::array<QAbstractButton*, 2>& judge);

// One number of the grid: a small cell that can carry a mark picture and shows
// which question is on screen.
class QuestionNumberLabel : public QLabel {
    Q_OBJECT

public:
    QuestionNumberLabel(int number, QWidget* parent);

    int Number() const { return m_nNumber; }
    // Picture number of the mark, 0 for none.
    int Mark() const { return m_nMark; }
    void SetMark(int picture);
    bool IsCurrent() const { return m_bCurrent; }
    void SetCurrent(bool current);

signals:
    void Clicked(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_nNumber;
    int m_nMark = 0;
    bool m_bCurrent = false;
};

// The number grid of the exam-taking screen and the review: five numbers a
// row, the single-choice numbers first, then true/false, then multiple choice,
// each section under its heading. It scrolls, so an exam of any length stays
// reachable.
class QuestionGrid : public QScrollArea {
    Q_OBJECT

public:
    explicit QuestionGrid(QWidget* parent = nullptr);
    ~QuestionGrid() override;

    // Lays out the headings and numbers 1 … counts.Total(); replaces any
    // earlier grid.
    void Build(const TypeCounts& counts);
    int Count() const { return static_cast<int>(m_numbers.size()); }
    // Null when there is no such number.
    QuestionNumberLabel* NumberLabel(int number) const;
    // Null for a section without questions (0 single, 1 true/false, 2 multi).
    QLabel* HeadingLabel(int section) const;

    // Gives each listed number its mark picture and takes the mark off all
    // others.
    void SetMarks(const std::map<int, int>& marks);
    // Outlines the number on screen (0: none) and scrolls it into view.
    void SetCurrent(int number);

signals:
    void NumberClicked(int number);

private:
    void Clear();

    QWidget* m_pContent;                          // owned by the scroll area
    std::vector<QuestionNumberLabel*> m_numbers;  // owned by m_pContent
    std::array<QLabel*, 3> m_headings{};          // owned by m_pContent
    int m_nCurrent = 0;
};
