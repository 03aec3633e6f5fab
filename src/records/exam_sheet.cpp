/*
 * Reads and writes the question table of exam.mdb over a connection the caller opened: per-type
 * counts, one question, storing an answer, the answered numbers, the review marks, and clearing
 * the sheet. Each read checks that its recordset opened and returns nullopt when it did not, so a
 * caller can tell a failed read from a sheet with nothing in it. Review marks apply the grading
 * rule: the stored answer must equal the decoded 编码号 exactly.
 */
#include "records/exam_sheet.h"

#include "data/adoconn.h"
#include "data/seals.h"

// Rows whose 题型 is none of the three known types are ignored, and a type with no rows keeps its
// count of 0.
std::optional<TypeCounts> CountExamQuestions(CADOConn& exam) {
    CRecordset rs =
        exam.Query(QStringLiteral("select 题型, count(*) as n from question group by 题型"));
    if (!rs.IsOpen()) {
        return std::nullopt;
    }
    TypeCounts counts;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        const QString type = rs.GetString(QStringLiteral("题型"));
        const int n = static_cast<int>(rs.GetInt(QStringLiteral("n")));
        if (type == kSingleChoice) {
            counts.single = n;
        } else if (type == kTrueFalse) {
            counts.judge = n;
        } else if (type == kMultipleChoice) {
            counts.multi = n;
        }
    }
    return counts;
}

bool LoadExamQuestion(CADOConn& exam, int number, ExamQuestion* question) {
    if (!question) {
        return false;
    }
    // "order by rowid limit 1" picks the first stored row when several rows share one 编号.
    const CRecordset rs = exam.Query(
        QStringLiteral(
            "select 编号, 题型, 题干, A, B, C, D, 答题, 编码号, 分值, 图片 from question "
            "where 编号=? order by rowid limit 1"),
        {number});
    if (rs.GetRecordCount() == 0) {
        return false;
    }
    // The number comes from the argument, which the where clause makes equal to the row's 编号.
    question->number = number;
    question->type = rs.GetString(QStringLiteral("题型"));
    question->stem = rs.GetString(QStringLiteral("题干"));
    const char* const letters[4] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        question->options[i] = rs.GetString(QLatin1String(letters[i]));
    }
    question->answer = rs.GetString(QStringLiteral("答题"));
    question->code = rs.GetString(QStringLiteral("编码号"));
    question->points = rs.GetDouble(QStringLiteral("分值"));
    question->picture = rs.GetValue(QStringLiteral("图片"));
    return true;
}

bool StoreAnswer(CADOConn& exam, int number, const QString& answer) {
    // Only answer values are stored; a stored answer is changed, never removed.
    if (!IsAnswerValue(answer)) {
        return false;
    }
    // Every row with this 编号 is updated, not only the one LoadExamQuestion reads.
    return exam.Execute(QStringLiteral("update question set 答题=? where 编号=?"),
                        {answer, number});
}

std::optional<std::vector<int>> AnsweredNumbers(CADOConn& exam) {
    CRecordset rs = exam.Query(
        QStringLiteral("select 编号 from question where 答题 is not null order by 编号"));
    if (!rs.IsOpen()) {
        return std::nullopt;
    }
    std::vector<int> numbers;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        numbers.push_back(static_cast<int>(rs.GetInt(QStringLiteral("编号"))));
    }
    return numbers;
}

std::optional<std::vector<ReviewMark>> ReviewMarks(CADOConn& exam) {
    CRecordset rs =
        exam.Query(QStringLiteral("select 编号, 答题, 编码号 from question order by 编号"));
    if (!rs.IsOpen()) {
        return std::nullopt;
    }
    std::vector<ReviewMark> marks;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        const QString answer = rs.GetString(QStringLiteral("答题"));
        // An unanswered question counts as wrong even when the decoded answer is empty too.
        marks.push_back(
            {static_cast<int>(rs.GetInt(QStringLiteral("编号"))),
             !answer.isEmpty() && answer == DecodeAnswer(rs.GetString(QStringLiteral("编码号")))});
    }
    return marks;
}

bool ClearExamSheet(CADOConn& exam) {
    return exam.Execute(QStringLiteral("delete from question"));
}

QString MultipleChoiceAnswer(bool a, bool b, bool c, bool d) {
    QString letters;
    if (a) {
        letters += QLatin1Char('A');
    }
    if (b) {
        letters += QLatin1Char('B');
    }
    if (c) {
        letters += QLatin1Char('C');
    }
    if (d) {
        letters += QLatin1Char('D');
    }
    // For example, ticking A and C gives "AC" and ticking only B gives empty text; the letters are
    // always in the order A, B, C, D.
    return letters.size() >= 2 ? letters : QString();
}
