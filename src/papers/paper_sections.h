#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class CADOConn;

// The printed paper as text: the sections of the three question types laid out
// as numbered plain lines, and the answer key that goes on its own page.

// Option texts wider than this many GBK bytes get a line each.
inline constexpr int kOptionWidth = 42;
// Blanks between 正确 and B、错误 on a true/false option line.
inline constexpr int kTrueFalseGap = 20;
inline const QString kOptionIndent = QStringLiteral("    ");
// Printed after each stem where the examinee writes the answer; the blanks do
// not break, so a line never ends inside the bracket.
inline const QString kAnswerBracket = QStringLiteral("（\u00A0\u00A0\u00A0\u00A0）");

// One question as the exam's question table holds it.
struct PrintQuestion {
    QString stem;         // 题干
    QString answer;       // 答案, the plain standard answer
    QStringList options;  // A, B, C, D as stored
    double points = 0;    // 分值
};

// One option line: `left`, then `gap` blanks, then `right` (empty when the line
// holds one option).
struct OptionRow {
    QString left;
    int gap = 0;
    QString right;

    QString Text() const;
};

// One question laid out.
struct PrintedQuestion {
    int number = 0;
    QString stem;
    QString answer;
    std::vector<OptionRow> options;

    // "n、" + stem + the answer bracket; a stem with a bracket of its own for
    // the answer keeps that one instead.
    QString QuestionLine() const;
};

// The stem with the blanks of its own answer bracket ("（　）", "( )", …) made
// non-breaking, or a null text when it has no such bracket.
QString WithUnbreakableAnswerBracket(const QString& stem);

// One question type laid out; no questions means the type is not on the paper.
struct PrintedSection {
    QString type;
    QString header;  // type + "（每题…分，共…分）"
    std::vector<PrintedQuestion> questions;

    bool IsEmpty() const { return questions.empty(); }
    // Every line ended by a line feed; empty for a type without questions.
    QString Text() const;
};

// Width of a text in code-page 936 bytes: a Chinese character counts two.
int GbkWidth(const QString& text);
// The text followed by n blanks.
QString PadRight(const QString& text, int n);
// The option text with every blank removed.
QString SqueezeBlanks(const QString& text);
// The option lines of one question: one true/false line, two lines of two
// options when none is wider than kOptionWidth bytes, else four lines.
std::vector<OptionRow> LayOutOptions(const QString& type, const QStringList& options);

// Lays out the questions of one type, numbered from 1 in the order given.
PrintedSection MakeTypeSection(const QString& type, const std::vector<PrintQuestion>& questions);
// The section text of one type, read from the printed paper's question table
// (print_question) in table order; empty when the type has no rows or the
// table cannot be read.
QString BuildTypeSection(CADOConn& exam, const QString& type);
// The questions of one type in the printed paper's question table, in table
// order. False when the table cannot be read.
bool ReadPrintQuestions(CADOConn& exam, const QString& type, std::vector<PrintQuestion>* questions);

// "一、", "二、", "三、" … for position 0, 1, 2 …
QString SectionOrdinal(int position);
// The three section texts (single choice, true/false, multiple choice) with the
// ordinals of the non-empty ones in front; when all are empty the third part is
// "一、" alone.
std::array<QString, 3> JoinSections(const std::array<QString, 3>& sections);

// The printed paper: the three bookmark texts, the sections and the answer key.
struct PrintedPaper {
    QString title;
    QString examineeLine;
    QString note;
    std::array<PrintedSection, 3> sections;  // 单选题, 判断题, 多选题

    // The question area: the three parts joined as they go into the document.
    QString QuestionText() const;
    // The ordinal of a non-empty section ("一、" …); empty for an empty one.
    QString OrdinalOf(size_t section) const;
};

inline const QString kExamineeLine =
    QStringLiteral("姓名_____________ 职务_____________ 得分_____________\n");
// "（试卷满分%.1f分，要求在%s分内完成，合格分为%s分）"
QString PaperNote(double fullScore, const QString& timeLimit, const QString& passMark);

inline const QString kAnswerKeyTitle = QStringLiteral("参考答案");
// Answers per row of the answer key grid.
inline constexpr int kAnswerKeyColumns = 10;

// One section of the answer key: its heading and a grid of rows, each a row of
// question numbers followed by a row of their answers.
struct AnswerKeySection {
    QString heading;  // "一、单选题"
    std::vector<std::pair<QStringList, QStringList>> rows;
};
std::vector<AnswerKeySection> BuildAnswerKey(const PrintedPaper& paper);
