#include "records/drawing.h"

#include <algorithm>
#include <random>
#include <unordered_map>

#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "data/seals.h"

namespace {

std::mt19937& Generator() {
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator;
}

// The bank condition of one pair; values are bound in this order.
QString MatchCondition(const QString& subject) {
    QString where = QStringLiteral("题型=? and 对象=? and 难度=?");
    if (subject != kAnySubject) {
        where += QStringLiteral(" and 科目=?");
    }
    return where;
}

QVariantList MatchParams(const QString& type, const QString& subject, const QString& object,
                         const QString& difficulty) {
    QVariantList params{type, object, difficulty};
    if (subject != kAnySubject) {
        params << subject;
    }
    return params;
}

// Number of matching bank rows, or -1 on a database error.
qint64 CountMatching(CADOConn& bank, const QString& type, const QString& subject,
                     const QString& object, const QString& difficulty) {
    const CRecordset rs = bank.Query(
        QStringLiteral("select count(*) as n from question where ") + MatchCondition(subject),
        MatchParams(type, subject, object, difficulty));
    return rs.IsOpen() ? rs.GetInt(QStringLiteral("n")) : -1;
}

enum class Check { Enough, Short, Failed };

Check CheckEntry(CADOConn& bank, const QString& subject, const QString& type,
                 const RuleEntry& entry) {
    for (const RulePair& pair : entry.pairs) {
        const qint64 available = CountMatching(bank, type, subject, entry.object, pair.difficulty);
        if (available < 0) {
            return Check::Failed;
        }
        if (available < pair.count) {
            return Check::Short;
        }
    }
    return Check::Enough;
}

const QString kBankColumns = QStringLiteral("科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象, 图片");

// Ids per fetch: keeps each statement well under the engine's parameter and
// length limits.
constexpr size_t kFetchChunk = 500;

}  // namespace

std::vector<int> RandomDistinctIndices(int n, int k) {
    std::vector<int> result;
    if (n <= 0 || k <= 0) {
        return result;
    }
    k = std::min(k, n);
    result.reserve(static_cast<size_t>(k));
    // Partial Fisher–Yates over a virtual array 0 … n−1: only the positions
    // swapped so far are stored, so the cost follows k, not n.
    std::unordered_map<int, int> moved;
    auto valueAt = [&moved](int i) {
        const auto it = moved.find(i);
        return it == moved.end() ? i : it->second;
    };
    for (int i = 0; i < k; ++i) {
        std::uniform_int_distribution<int> pick(i, n - 1);
        const int j = pick(Generator());
        const int chosen = valueAt(j);
        moved[j] = valueAt(i);
        result.push_back(chosen);
    }
    return result;
}

std::vector<int> RandomPermutation(int n) {
    return RandomDistinctIndices(n, n);
}

QString ShortageText(const QString& type) {
    return QStringLiteral("题库不能提供本次考试要求的“") + type + QStringLiteral("”数量，") +
           QStringLiteral("\r\n") + QStringLiteral("无法进行考试！");
}

bool DrawQuestions(CADOConn& bank, CADOConn& exam, const QString& type, const QString& subject,
                   const QString& object, const QString& difficulty, int count, double score) {
    if (count <= 0) {
        return true;
    }
    // Only the ids of the matching rows are read; the chosen rows are then
    // fetched by id.
    const CRecordset idRows =
        bank.Query(QStringLiteral("select ID from question where ") + MatchCondition(subject) +
                       QStringLiteral(" order by ID"),
                   MatchParams(type, subject, object, difficulty));
    if (!idRows.IsOpen()) {
        return false;
    }
    const int n = idRows.GetRecordCount();
    if (n < count) {
        return false;
    }
    std::vector<qint64> chosen;
    chosen.reserve(static_cast<size_t>(count));
    for (int position : RandomDistinctIndices(n, count)) {
        chosen.push_back(idRows.At(position, 0).toLongLong());
    }

    for (size_t begin = 0; begin < chosen.size(); begin += kFetchChunk) {
        const size_t end = std::min(chosen.size(), begin + kFetchChunk);
        QStringList idTexts;
        for (size_t i = begin; i < end; ++i) {
            idTexts << QString::number(chosen[i]);
        }
        // The ids are integers the program read from the bank.
        const CRecordset rows = bank.Query(QStringLiteral("select ID, ") + kBankColumns +
                                           QStringLiteral(" from question where ID in (") +
                                           idTexts.join(QLatin1Char(',')) + QLatin1Char(')'));
        if (!rows.IsOpen()) {
            return false;
        }
        std::unordered_map<qint64, int> rowOf;
        for (int r = 0; r < rows.GetRecordCount(); ++r) {
            rowOf.emplace(rows.At(r, 0).toLongLong(), r);
        }
        for (size_t i = begin; i < end; ++i) {
            const auto it = rowOf.find(chosen[i]);
            if (it == rowOf.end()) {
                return false;
            }
            QVariantList values;
            for (int c = 1; c <= 11; ++c) {
                values << rows.At(it->second, c);
            }
            values << score;
            if (exam.Insert(
                    QStringLiteral("insert into interim (") + kBankColumns +
                        QStringLiteral(", 分值) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    values) < 0) {
                return false;
            }
        }
    }
    return true;
}

DrawResult DrawTypeQuestions(CADOConn& bank, CADOConn& exam, const QString& type,
                             const QString& subject, const QString& rule, double score) {
    if (rule.isEmpty()) {
        return DrawResult::Drawn;
    }
    const RuleParse parse = ParseRuleString(rule);
    if (!parse.Ok()) {
        Seam().Notice(QStringLiteral("试卷的“") + type + QStringLiteral("”抽题规则有误：") +
                          parse.error + QStringLiteral("，无法进行考试！"),
                      kNoticeTitle);
        return DrawResult::Malformed;
    }
    for (const RuleEntry& entry : parse.entries) {
        // Each entry is checked just before it is drawn: a shortage stops
        // after the earlier entries are in interim.
        const Check check = CheckEntry(bank, subject, type, entry);
        if (check == Check::Failed) {
            return DrawResult::Failed;
        }
        if (check == Check::Short) {
            Seam().Notice(ShortageText(type), kNoticeTitle);
            Seam().EndProgram(0);
            return DrawResult::Shortage;
        }
        CTransaction transaction(exam);
        if (!transaction.IsActive()) {
            return DrawResult::Failed;
        }
        for (const RulePair& pair : entry.pairs) {
            if (!DrawQuestions(bank, exam, type, subject, entry.object, pair.difficulty, pair.count,
                               score)) {
                return DrawResult::Failed;
            }
        }
        if (!transaction.Commit()) {
            return DrawResult::Failed;
        }
    }
    return DrawResult::Drawn;
}

bool BuildExamQuestions(CADOConn& exam) {
    CTransaction transaction(exam);
    if (!transaction.IsActive()) {
        return false;
    }
    for (const QString& type : kQuestionTypes) {
        const CRecordset rows = exam.Query(
            QStringLiteral("select 科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象, 图片, 分值 "
                           "from interim where 题型=? order by rowid"),
            {type});
        if (!rows.IsOpen()) {
            return false;
        }
        for (int p : RandomPermutation(rows.GetRecordCount())) {
            const QVariant answer = rows.At(p, 3);
            const double points = rows.At(p, 11).toDouble();
            const QString code = answer.isValid() ? EncodeAnswer(answer.toString()) : QString();
            const qint64 id = exam.Insert(
                QStringLiteral("insert into question (科目, 题型, 题干, A, B, C, D, 难度, 对象, "
                               "分值, 图片, 编码号, 备注) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {rows.At(p, 0), rows.At(p, 1), rows.At(p, 2), rows.At(p, 4), rows.At(p, 5),
                 rows.At(p, 6), rows.At(p, 7), rows.At(p, 8), rows.At(p, 9), points, rows.At(p, 10),
                 answer.isValid() ? QVariant(code) : QVariant(), QuestionSeal(points, code)});
            if (id < 0) {
                return false;
            }
        }
    }
    if (!RenumberTable(exam, QStringLiteral("question")) ||
        !exam.Execute(QStringLiteral("delete from interim"))) {
        return false;
    }
    return transaction.Commit();
}

bool ClearExamTables(CADOConn& exam) {
    CTransaction transaction(exam);
    return transaction.IsActive() && exam.Execute(QStringLiteral("delete from interim")) &&
           exam.Execute(QStringLiteral("delete from question")) && transaction.Commit();
}
