#pragma once

#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "records/exam_questions.h"

// The section headings of the number grid, single choice first; an empty text
// for a section without questions. A heading counts only the sections that are
// there ("一、判断题" when there is no single choice).
std::array<QString, 3> GridHeadingTexts(const TypeCounts& counts);

// The numeral shown beside a question of that type ("一、", "二、", "三、"),
// fixed by the type whatever sections the paper has; empty for anything else.
QString SectionNumeral(const QString& type);

// One number of the grid: a small cell that can carry a mark picture and shows
// which question is on screen.
class QuestionNumberLabel : public QLabel {
    Q_OBJECT

public:
    QuestionNumberLabel(int number, QWidget* parent);

    int Number() const { return m_number; }
    // Picture number of the mark, 0 for none.
    int Mark() const { return m_mark; }
    void SetMark(int picture);
    bool IsCurrent() const { return m_isCurrent; }
    void SetCurrent(bool current);

signals:
    void Clicked(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Space and Enter act as a click, for keyboard users.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // "第5题 已答": what a screen reader says of the cell.
    void UpdateAccessibleName();

    int m_number;
    int m_mark = 0;
    bool m_isCurrent = false;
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

    QWidget* m_content;                           // owned by the scroll area
    std::vector<QuestionNumberLabel*> m_numbers;  // owned by m_content
    std::array<QLabel*, 3> m_headings{};          // owned by m_content
    int m_current = 0;
};
