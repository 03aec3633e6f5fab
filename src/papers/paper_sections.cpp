/*
 * Lays out drawn questions as printable text and answer-key data. ReadPrintQuestions reads one
 * type's questions from the print work table. MakeTypeSection numbers them, lays out their options
 * and writes the section header, and PrintedSection::Text flattens a section into lines.
 * PrintedPaper::QuestionText joins the three sections, with ordinals counted only over non-empty
 * sections, and BuildAnswerKey splits each section's numbers and answers into rows of
 * kAnswerKeyColumns. Option widths are measured in GBK bytes, where a Chinese character counts two
 * and an ASCII one.
 */
#include "papers/paper_sections.h"

#include <QRegularExpression>

#include "data/adoconn.h"
#include "data/gbk.h"
#include "data/seals.h"
#include "records/drawing.h"
#include "records/vocabulary.h"

namespace {

const QString kLetters = QStringLiteral("ABCD");

// The index must be 0 to 3, the positions of kLetters.
QString OptionLabel(int index) {
    return kLetters.at(index) + QStringLiteral("、");
}

}  // namespace

// The gap spaces after the left option make every right option start at the same column; a gap of
// zero or less adds none.
QString OptionRow::Text() const {
    return kOptionIndent + PadRight(left, gap) + right;
}

// A stem with its own answer bracket keeps it, with unbreakable blanks; any other stem gets
// kAnswerBracket appended; question 3 starts with "3、".
QString PrintedQuestion::QuestionLine() const {
    const QString prefix = QString::number(number) + QStringLiteral("、");
    const QString own = WithUnbreakableAnswerBracket(stem);
    return own.isNull() ? prefix + stem + kAnswerBracket : prefix + own;
}

QString WithUnbreakableAnswerBracket(const QString& stem) {
    // A full-width bracket with nothing but blanks inside, or an ASCII one
    // with at least one blank ("f()" is no place for an answer).
    static const QRegularExpression bracket(
        QStringLiteral("（([\\s\\x{3000}\\x{00A0}]*)）|\\(([\\s\\x{3000}\\x{00A0}]+)\\)"));
    QString text = stem;
    bool any = false;
    // From the last to the first, so the earlier places stay where they were.
    QList<QRegularExpressionMatch> found;
    // Prepending reverses the matches, so the replacements run from the end of the stem.
    for (auto it = bracket.globalMatch(stem); it.hasNext();) {
        found.prepend(it.next());
    }
    for (const QRegularExpressionMatch& match : found) {
        any = true;
        // Group 1 starts at -1 when the ASCII alternative matched.
        const int group = match.capturedStart(1) >= 0 ? 1 : 2;
        // The blanks inside keep their width, but no line may break between
        // them.
        QString inside;
        for (const QChar c : match.captured(group)) {
            // An ideographic space becomes two no-break spaces, keeping its width of two
            // half-width blanks; every other blank becomes one.
            inside +=
                c == QChar(0x3000) ? QStringLiteral("\u00A0\u00A0") : QStringLiteral("\u00A0");
        }
        text.replace(match.capturedStart(group), match.capturedLength(group), inside);
    }
    // Null, not merely empty, means no bracket was found, which QuestionLine tests; for a stem
    // with "（）" and nothing inside, the text comes back unchanged but non-null, so no bracket is
    // appended.
    return any ? text : QString();
}

QString PrintedSection::Text() const {
    // An empty section gives empty text, which JoinSections takes as a section to skip.
    if (questions.empty()) {
        return {};
    }
    QString text = header + QLatin1Char('\n');
    for (const PrintedQuestion& question : questions) {
        text += question.QuestionLine() + QLatin1Char('\n');
        for (const OptionRow& row : question.options) {
            text += row.Text() + QLatin1Char('\n');
        }
    }
    return text;
}

int GbkWidth(const QString& text) {
    return static_cast<int>(ToGbk(text).size());
}

QString PadRight(const QString& text, int n) {
    return n > 0 ? text + QString(n, QLatin1Char(' ')) : text;
}

// Every whitespace character is dropped rather than collapsed; "A B" becomes "AB".
QString SqueezeBlanks(const QString& text) {
    // Any kind of blank, line feeds included: a line feed would split the
    // option line and break the columns.
    QString squeezed;
    squeezed.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace()) {
            squeezed += c;
        }
    }
    return squeezed;
}

std::vector<OptionRow> LayOutOptions(const QString& type, const QStringList& options) {
    // True/false questions always get one fixed row, whatever options were read.
    if (type == kTrueFalse) {
        return {{OptionLabel(0) + QStringLiteral("正确"), kTrueFalseGap,
                 OptionLabel(1) + QStringLiteral("错误")}};
    }
    QStringList texts;
    bool wide = false;
    // Always four options; value() reads a missing one as empty.
    for (int i = 0; i < 4; ++i) {
        texts << SqueezeBlanks(options.value(i));
        // If any single option is wider than kOptionWidth, all four go on rows of their own.
        wide = wide || GbkWidth(texts.back()) > kOptionWidth;
    }
    std::vector<OptionRow> rows;
    if (wide) {
        for (int i = 0; i < 4; ++i) {
            rows.push_back({OptionLabel(i) + texts[i], 0, QString()});
        }
    } else {
        for (int i = 0; i < 4; i += 2) {
            // If kOptionWidth were 30 and option A were 10 wide, the gap before B would be 20.
            rows.push_back({OptionLabel(i) + texts[i], kOptionWidth - GbkWidth(texts[i]),
                            OptionLabel(i + 1) + texts[i + 1]});
        }
    }
    return rows;
}

PrintedSection MakeTypeSection(const QString& type, const std::vector<PrintQuestion>& questions) {
    PrintedSection section;
    section.type = type;
    // With no question the section keeps only its type, with no header and no text.
    if (questions.empty()) {
        return section;
    }
    double total = 0;
    int number = 0;
    for (const PrintQuestion& question : questions) {
        total += question.points;
        // Numbers start at 1 within each section.
        section.questions.push_back(
            {++number, question.stem, question.answer, LayOutOptions(type, question.options)});
    }
    // The points of one question are those of the last one, as the paper
    // gives every question of a type the same points.
    section.header =
        type + QStringLiteral("（每题%1分，共%2分）")
                   .arg(PlainNumberText(questions.back().points), QString::asprintf("%.1f", total));
    return section;
}

bool ReadPrintQuestions(CADOConn& exam, const QString& type,
                        std::vector<PrintQuestion>* questions) {
    // Ordered by rowid, so questions come back in the order they were drawn into the table.
    const CRecordset rows = exam.Query(
        QStringLiteral("select 题干, 答案, A, B, C, D, 分值 from %1 where 题型=? order by rowid")
            .arg(WorkTablesFor(DrawPurpose::Print).questions),
        {type});
    // On failure *questions is left as it was.
    if (!rows.IsOpen()) {
        return false;
    }
    questions->clear();
    for (int r = 0; r < rows.GetRecordCount(); ++r) {
        PrintQuestion question;
        question.stem = rows.At(r, 0).toString();
        question.answer = rows.At(r, 1).toString();
        // Columns 2 to 5 are options A to D.
        for (int c = 2; c <= 5; ++c) {
            question.options << rows.At(r, c).toString();
        }
        question.points = rows.At(r, 6).toDouble();
        questions->push_back(question);
    }
    return true;
}

QString BuildTypeSection(CADOConn& exam, const QString& type) {
    std::vector<PrintQuestion> questions;
    if (!ReadPrintQuestions(exam, type, &questions)) {
        // A failed read gives the same empty text as a type with no question.
        return {};
    }
    return MakeTypeSection(type, questions).Text();
}

QString SectionOrdinal(int position) {
    static const QString kDigits = QStringLiteral("一二三四五六七八九十");
    // Position 0 gives "一、"; past the ten digits the number is used, so position 10 gives "11、".
    return (position >= 0 && position < kDigits.size() ? QString(kDigits.at(position))
                                                       : QString::number(position + 1)) +
           QStringLiteral("、");
}

std::array<QString, 3> JoinSections(const std::array<QString, 3>& sections) {
    std::array<QString, 3> parts;
    int next = 0;
    // Each section stays at its own index while ordinals count only non-empty ones: an empty first
    // section and two filled ones give "", "一、…" and "二、…".
    for (size_t i = 0; i < sections.size(); ++i) {
        if (!sections[i].isEmpty()) {
            parts[i] = SectionOrdinal(next++) + sections[i];
        }
    }
    if (next == 0) {
        // With no section at all, only the bare ordinal "一、" remains, in the last slot.
        parts[2] = SectionOrdinal(0);
    }
    return parts;
}

QString PrintedPaper::QuestionText() const {
    std::array<QString, 3> texts;
    for (size_t i = 0; i < sections.size(); ++i) {
        texts[i] = sections[i].Text();
    }
    const std::array<QString, 3> parts = JoinSections(texts);
    return parts[0] + parts[1] + parts[2];
}

QString PrintedPaper::OrdinalOf(size_t section) const {
    if (section >= sections.size() || sections[section].IsEmpty()) {
        return {};
    }
    // Counts the non-empty sections before this one; with the first section empty, the second gets
    // "一、".
    int position = 0;
    for (size_t i = 0; i < section; ++i) {
        position += sections[i].IsEmpty() ? 0 : 1;
    }
    return SectionOrdinal(position);
}

QString PaperNote(double fullScore, const QString& timeLimit, const QString& passMark) {
    // The full score gets one decimal; the time limit and pass mark are inserted as typed.
    return QStringLiteral("（试卷满分%1分，要求在%2分内完成，合格分为%3分）")
        .arg(QString::asprintf("%.1f", fullScore), timeLimit, passMark);
}

std::vector<AnswerKeySection> BuildAnswerKey(const PrintedPaper& paper) {
    std::vector<AnswerKeySection> key;
    for (size_t s = 0; s < paper.sections.size(); ++s) {
        const PrintedSection& section = paper.sections[s];
        if (section.IsEmpty()) {
            continue;
        }
        AnswerKeySection part;
        part.heading = paper.OrdinalOf(s) + section.type;
        // With 23 questions and kAnswerKeyColumns at 10, the rows hold 10, 10 and 3 questions.
        for (size_t q = 0; q < section.questions.size(); q += kAnswerKeyColumns) {
            QStringList numbers;
            QStringList answers;
            for (size_t i = q; i < std::min(section.questions.size(), q + kAnswerKeyColumns); ++i) {
                numbers << QString::number(section.questions[i].number);
                answers << section.questions[i].answer;
            }
            part.rows.emplace_back(numbers, answers);
        }
        key.push_back(part);
    }
    return key;
}
