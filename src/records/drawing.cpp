/*
 * Draws exam or print questions from the bank database into the work tables of the exam database.
 * QuestionDraw parses each rule, reads the matching bank ids once per condition into a Pool, takes
 * distinct random positions from it, and fetches the chosen rows by id into the interim table.
 * DrawExamQuestions runs a whole paper in one transaction: it clears the work tables, draws the
 * three types of each job, and then BuildExamQuestions shuffles interim into the questions table
 * and empties interim. For exams, BuildExamQuestions also encodes and seals the answers.
 * DrawSheetOnServer instead takes a sheet computed by a server function and writes it straight
 * into question together with a resume ticket.
 */
#include "records/drawing.h"

#include <algorithm>
#include <random>
#include <unordered_map>

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"

namespace {

// One generator per thread, seeded once from random_device, so samplers on different threads never
// share generator state.
std::mt19937& Generator() {
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator;
}

// Partial Fisher–Yates over a virtual array 0 … n−1: only the positions
// swapped so far are stored, so the cost follows the values taken, not n.
// Taking goes on where the last take stopped, never repeating a value.
class DistinctSampler {
public:
    // A negative n is treated as an empty array.
    explicit DistinctSampler(int n) : m_n(std::max(n, 0)) {}
    int Remaining() const { return m_n - m_next; }
    // Needs Remaining() above zero, since the range m_next … n−1 must not be empty. Callers check
    // this: RandomDistinctIndices clamps k, and Draw compares against Remaining.
    int Next() {
        // Trace with n = 5: the first call picks j = 3, returns 3 and stores position 3 → 0. The
        // next pick ranges over 1 … 4, and if j = 3 again it returns 0, so no value repeats.
        std::uniform_int_distribution<int> pick(m_next, m_n - 1);
        const int j = pick(Generator());
        const int chosen = ValueAt(j);
        m_moved[j] = ValueAt(m_next);
        ++m_next;
        return chosen;
    }

private:
    // A position that was never swapped still holds its own index.
    int ValueAt(int i) const {
        const auto it = m_moved.find(i);
        return it == m_moved.end() ? i : it->second;
    }
    int m_n;
    int m_next = 0;
    std::unordered_map<int, int> m_moved;
};

// The bank condition of one pair; values are bound in this order. A printed
// paper cannot show pictures, so it draws only questions without one.
QString MatchCondition(const QString& subject, DrawPurpose purpose) {
    // The placeholders bind type, object and difficulty, then subject when it is present, matching
    // the order of MatchParams.
    QString where = QStringLiteral("题型=? and 对象=? and 难度=?");
    if (subject != kAnySubject) {
        where += QStringLiteral(" and 科目=?");
    }
    if (purpose == DrawPurpose::Print) {
        // The text of the number, so that every engine can compare it with
        // an empty text a file may hold.
        where += QStringLiteral(" and (图片 is null or cast(图片 as text)='')");
    }
    return where;
}

// The order must stay in step with MatchCondition, because the values are bound by position.
QVariantList MatchParams(const QString& type, const QString& subject, const QString& object,
                         const QString& difficulty) {
    QVariantList params{type, object, difficulty};
    if (subject != kAnySubject) {
        params << subject;
    }
    return params;
}

// Eleven columns. Append copies them as select columns 1 … 11 and adds 分值 and 试题ID after them.
const QString kBankColumns = QStringLiteral("科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象, 图片");

// Ids per fetch: keeps each statement well under the engine's parameter and
// length limits.
constexpr size_t kFetchChunk = 500;

}  // namespace

// ---- Random positions ----

std::vector<int> RandomDistinctIndices(int n, int k) {
    std::vector<int> result;
    if (n <= 0 || k <= 0) {
        return result;
    }
    k = std::min(k, n);
    result.reserve(static_cast<size_t>(k));
    DistinctSampler sampler(n);
    for (int i = 0; i < k; ++i) {
        result.push_back(sampler.Next());
    }
    return result;
}

std::vector<int> RandomPermutation(int n) {
    return RandomDistinctIndices(n, n);
}

// ---- Messages ----

QString ShortageText(const QString& type, DrawPurpose purpose) {
    if (purpose == DrawPurpose::Print) {
        return QStringLiteral("题库不能提供本次考试要求的“") + type + QStringLiteral("”数量！");
    }
    return QStringLiteral("题库不能提供本次考试要求的“") + type + QStringLiteral("”数量，") +
           QStringLiteral("\r\n") + QStringLiteral("无法进行考试！");
}

QString MalformedRuleText(const QString& type, const QString& error, DrawPurpose purpose) {
    return QStringLiteral("试卷的“") + type + QStringLiteral("”抽题规则有误：") + error +
           (purpose == DrawPurpose::Exam ? QStringLiteral("。\r\n无法进行考试！")
                                         : QStringLiteral("。\r\n无法生成考卷！"));
}

// ---- One draw ----

// The matching bank ids of one condition, read once, and the positions taken
// from them so far.
struct QuestionDraw::Pool {
    // Ids are in ID order; the positions the sampler yields index into this vector.
    std::vector<qint64> ids;
    // An empty sampler until PoolOf replaces it with one sized to ids.
    DistinctSampler sampler{0};
};

QuestionDraw::QuestionDraw(CADOConn& bank, CADOConn& exam, DrawPurpose purpose)
    : m_bank(bank), m_exam(exam), m_purpose(purpose) {}

QuestionDraw::~QuestionDraw() = default;

// Pools are cached per condition for the life of this QuestionDraw, so pairs and entries that
// share a condition draw from one sampler and never take the same question twice.
QuestionDraw::Pool* QuestionDraw::PoolOf(const Condition& condition) {
    const auto found = m_pools.find(condition);
    if (found != m_pools.end()) {
        return found->second.get();
    }
    const auto& [type, subject, object, difficulty] = condition;
    // Only the ids of the matching rows are read; the chosen rows are then
    // fetched by id.
    const CRecordset rows =
        m_bank.Query(QStringLiteral("select ID from question where ") +
                         MatchCondition(subject, m_purpose) + QStringLiteral(" order by ID"),
                     MatchParams(type, subject, object, difficulty));
    // A failed query caches nothing, so a later call for the same condition queries again.
    if (!rows.IsOpen()) {
        return nullptr;
    }
    auto pool = std::make_unique<Pool>();
    const int n = rows.GetRecordCount();
    pool->ids.reserve(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        pool->ids.push_back(rows.At(r, 0).toLongLong());
    }
    pool->sampler = DistinctSampler(n);
    // emplace yields the new entry, whose pool pointer stays valid because it is owned by
    // unique_ptr.
    return m_pools.emplace(condition, std::move(pool)).first->second.get();
}

bool QuestionDraw::Append(const std::vector<qint64>& chosen, double score) {
    // With 1200 chosen ids the chunks are 0–500, 500–1000 and 1000–1200.
    for (size_t begin = 0; begin < chosen.size(); begin += kFetchChunk) {
        const size_t end = std::min(chosen.size(), begin + kFetchChunk);
        QVariantList ids;
        for (size_t i = begin; i < end; ++i) {
            ids << chosen[i];
        }
        // Bound like every value, so one statement text serves each chunk size.
        QString marks = QStringLiteral("?");
        // For k ids this makes "?" followed by k−1 copies of ",?", e.g. "?,?,?" for three. A chunk
        // is never empty, because begin is always below the size.
        marks += QStringLiteral(",?").repeated(static_cast<int>(ids.size()) - 1);
        const CRecordset rows = m_bank.Query(QStringLiteral("select ID, ") + kBankColumns +
                                                 QStringLiteral(" from question where ID in (") +
                                                 marks + QLatin1Char(')'),
                                             ids);
        if (!rows.IsOpen()) {
            return false;
        }
        // IN returns rows in whatever order the engine picks, so they are found by id and inserted
        // in the random order of `chosen`.
        std::unordered_map<qint64, int> rowOf;
        for (int r = 0; r < rows.GetRecordCount(); ++r) {
            rowOf.emplace(rows.At(r, 0).toLongLong(), r);
        }
        for (size_t i = begin; i < end; ++i) {
            const auto it = rowOf.find(chosen[i]);
            // A chosen id the bank no longer returns fails the whole append.
            if (it == rowOf.end()) {
                return false;
            }
            QVariantList values;
            for (int c = 1; c <= 11; ++c) {
                values << rows.At(it->second, c);
            }
            // The bank ID travels with the question, so its answer is kept
            // against it.
            values << score << rows.At(it->second, 0);
            // Thirteen placeholders: the eleven bank columns, then 分值 and 试题ID. A negative Insert
            // result means failure.
            if (m_exam.Insert(
                    QStringLiteral("insert into ") + WorkTablesFor(m_purpose).interim +
                        QStringLiteral(" (") + kBankColumns +
                        QStringLiteral(
                            ", 分值, 试题ID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    values) < 0) {
                return false;
            }
            // Counts inserted questions across every Draw call of this object.
            ++m_drawn;
        }
    }
    return true;
}

DrawResult QuestionDraw::Draw(const QString& type, const QString& subject, const QString& rule,
                              double score) {
    // Cleared so that Error() describes only this call.
    m_error.clear();
    // An empty rule asks for nothing and succeeds without touching either database.
    if (rule.isEmpty()) {
        return DrawResult::Drawn;
    }
    const RuleParse parse = ParseRuleString(rule);
    if (!parse.Ok()) {
        m_error = parse.error;
        return DrawResult::Malformed;
    }
    for (const RuleEntry& entry : parse.entries) {
        // Each entry is checked just before it is drawn, counting what it and
        // the pairs before it take of each condition: a shortage stops after
        // the earlier entries are in interim.
        std::map<Pool*, int> wanted;
        // Pairs that hit the same pool are summed. With pairs of 3 and 2 on one difficulty and 4
        // ids remaining, 5 > 4 gives a shortage before anything of this entry is drawn.
        for (const RulePair& pair : entry.pairs) {
            Pool* pool = PoolOf({type, subject, entry.object, pair.difficulty});
            if (!pool) {
                return DrawResult::Failed;
            }
            wanted[pool] += pair.count;
        }
        for (const auto& [pool, count] : wanted) {
            if (count > pool->sampler.Remaining()) {
                return DrawResult::Shortage;
            }
        }
        // One transaction per entry. An early return below leaves it uncommitted.
        CTransaction transaction(m_exam);
        if (!transaction.IsActive()) {
            return DrawResult::Failed;
        }
        for (const RulePair& pair : entry.pairs) {
            // The pool is cached by the loop above, so this lookup cannot return null.
            Pool* pool = PoolOf({type, subject, entry.object, pair.difficulty});
            std::vector<qint64> chosen;
            chosen.reserve(static_cast<size_t>(pair.count));
            for (int i = 0; i < pair.count; ++i) {
                // The sampler continues from earlier takes, so no pair or entry repeats a question
                // already drawn by this object.
                chosen.push_back(pool->ids[static_cast<size_t>(pool->sampler.Next())]);
            }
            if (!Append(chosen, score)) {
                return DrawResult::Failed;
            }
        }
        if (!transaction.Commit()) {
            return DrawResult::Failed;
        }
    }
    return DrawResult::Drawn;
}

// ---- The operations ----

DrawResult DrawTypeQuestions(CADOConn& bank, CADOConn& exam, const QString& type,
                             const QString& subject, const QString& rule, double score,
                             DrawPurpose purpose, QString* refusal) {
    // A fresh QuestionDraw has its own pools, so separate calls do not share what they have drawn.
    QuestionDraw draw(bank, exam, purpose);
    const DrawResult result = draw.Draw(type, subject, rule, score);
    if (refusal) {
        *refusal = result == DrawResult::Malformed  ? MalformedRuleText(type, draw.Error(), purpose)
                   : result == DrawResult::Shortage ? ShortageText(type, purpose)
                                                    : QString();
    }
    return result;
}

DrawOutcome DrawExamQuestions(CADOConn& bank, CADOConn& exam, const std::vector<DrawJob>& jobs,
                              DrawPurpose purpose,
                              const std::function<bool(CADOConn&, int)>& beforeCommit) {
    DrawOutcome drawn;
    // A paper with one unreadable rule draws nothing at all.
    drawn.refusal = RuleRefusal(jobs, purpose);
    if (!drawn.refusal.isEmpty()) {
        drawn.result = DrawResult::Malformed;
        return drawn;
    }
    // One transaction covers the clearing, every draw, the build and beforeCommit; a failure
    // returns before Commit.
    CTransaction transaction(exam);
    // Leftovers of an abandoned draw or exam must not join this one.
    if (!transaction.IsActive() || !ClearExamTables(exam, purpose)) {
        return drawn;
    }
    QuestionDraw draw(bank, exam, purpose);
    for (const DrawJob& job : jobs) {
        // Each job has three types; rules[t] and points[t] belong to kQuestionTypes[t].
        for (int t = 0; t < 3; ++t) {
            switch (draw.Draw(kQuestionTypes[t], job.subject, job.rules[t], job.points[t])) {
                case DrawResult::Drawn:
                    break;
                case DrawResult::Shortage:
                    // For an exam what was drawn before the shortage stays in
                    // interim; a printed paper keeps nothing of it.
                    if (purpose == DrawPurpose::Exam && !transaction.Commit()) {
                        return drawn;
                    }
                    drawn.refusal = ShortageText(kQuestionTypes[t], purpose);
                    drawn.result = DrawResult::Shortage;
                    return drawn;
                case DrawResult::Failed:
                case DrawResult::Malformed:  // read above already
                    return drawn;
            }
        }
    }
    // When nothing was drawn, the build and beforeCommit are skipped, but the cleared tables are
    // still committed and the result is Drawn with zero questions.
    if (draw.Drawn() > 0 && !BuildExamQuestions(exam, purpose)) {
        return drawn;
    }
    // beforeCommit receives the drawn count and can abandon the paper by returning false.
    if (draw.Drawn() > 0 && beforeCommit && !beforeCommit(exam, draw.Drawn())) {
        return drawn;
    }
    if (!transaction.Commit()) {
        return drawn;
    }
    drawn.result = DrawResult::Drawn;
    drawn.questions = draw.Drawn();
    return drawn;
}

// Every rule of every job is parsed before anything is cleared; the first bad one gives the
// message.
QString RuleRefusal(const std::vector<DrawJob>& jobs, DrawPurpose purpose) {
    for (const DrawJob& job : jobs) {
        for (int t = 0; t < 3; ++t) {
            const RuleParse parse = ParseRuleString(job.rules[t]);
            if (!parse.Ok()) {
                return MalformedRuleText(kQuestionTypes[t], parse.error, purpose);
            }
        }
    }
    return {};
}

ServerSheet DrawSheetOnServer(CADOConn& server, CADOConn& exam, const ServerSheetRequest& request) {
    ServerSheet sheet;
    // Every local or query failure below returns this status.
    sheet.status = QStringLiteral("failed");
    const ResumeTicket& ticket = request.ticket;
    // The seven arguments go in this order. Result columns are read by position: 0 is the status,
    // 11 the points, 12 the picture and 13 the question id.
    const CRecordset rows = server.Query(
        QStringLiteral("select out_status, out_number, out_subject, out_type, out_stem, out_a, "
                       "out_b, out_c, out_d, out_difficulty, out_object, out_points, out_picture, "
                       "out_question from kelvo_draw(?, ?, ?, ?, ?, ?, ?)"),
        {ticket.participantId, request.name, request.department, request.job, ticket.examNo,
         ticket.drawnAt, ticket.drawId});
    if (!rows.IsOpen() || rows.GetRecordCount() == 0) {
        return sheet;
    }
    // The status comes from the first row only. Any status other than "drawn" returns the server's
    // status and the type from column 3 without touching the exam tables.
    const QString status = rows.At(0, 0).toString();
    if (status != QLatin1String("drawn")) {
        sheet.status = status;
        sheet.type = rows.At(0, 3).toString();
        return sheet;
    }
    CTransaction transaction(exam);
    // The work tables are emptied in the same transaction before the sheet is written.
    if (!transaction.IsActive() || !ClearExamTables(exam)) {
        return sheet;
    }
    const int count = rows.GetRecordCount();
    for (int r = 0; r < count; ++r) {
        const double points = rows.At(r, 11).toDouble();
        // No answer code until the hand-in brings it: the seal is over none.
        if (exam.Insert(QStringLiteral("insert into question (编号, 科目, 题型, 题干, A, B, C, D, "
                                       "难度, 对象, 分值, 图片, 备注, 试题ID) "
                                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {rows.At(r, 1), rows.At(r, 2), rows.At(r, 3), rows.At(r, 4), rows.At(r, 5),
                         rows.At(r, 6), rows.At(r, 7), rows.At(r, 8), rows.At(r, 9), rows.At(r, 10),
                         points, rows.At(r, 12), QuestionSeal(points, QString()), rows.At(r, 13)}) <
            0) {
            return sheet;
        }
    }
    // The ticket records the count in the same transaction as the questions, so both are committed
    // together or not at all.
    if (!WriteResumeTicket(exam, ticket, count) || !transaction.Commit()) {
        return sheet;
    }
    sheet.status = status;
    sheet.questions = count;
    return sheet;
}

bool BuildExamQuestions(CADOConn& exam, DrawPurpose purpose) {
    const WorkTables& tables = WorkTablesFor(purpose);
    CTransaction transaction(exam);
    if (!transaction.IsActive()) {
        return false;
    }
    // Types are processed in kQuestionTypes order, and each type's rows are read in the order
    // interim received them.
    for (const QString& type : kQuestionTypes) {
        const CRecordset rows = exam.Query(
            QStringLiteral("select 科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象, 图片, 分值, "
                           "试题ID from %1 where 题型=? order by rowid")
                .arg(tables.interim),
            {type});
        if (!rows.IsOpen()) {
            return false;
        }
        // Shuffles within one type; three interim rows might go in as 2, 0, 1.
        for (int p : RandomPermutation(rows.GetRecordCount())) {
            const QVariant answer = rows.At(p, 3);
            // A printed question keeps the plain answer, gets no picture, no code and no seal.
            if (purpose == DrawPurpose::Print) {
                // The printed paper carries the plain answer for its answer key.
                if (exam.Insert(QStringLiteral("insert into %1 (科目, 题型, 题干, 答案, A, B, "
                                               "C, D, 难度, 对象, 分值, 试题ID) "
                                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                    .arg(tables.questions),
                                {rows.At(p, 0), rows.At(p, 1), rows.At(p, 2), answer, rows.At(p, 4),
                                 rows.At(p, 5), rows.At(p, 6), rows.At(p, 7), rows.At(p, 8),
                                 rows.At(p, 9), rows.At(p, 11), rows.At(p, 12)}) < 0) {
                    return false;
                }
                continue;
            }
            const double points = rows.At(p, 11).toDouble();
            // A null answer gives a null 编码号 and a seal over empty code.
            const QString code = answer.isValid() ? EncodeAnswer(answer.toString()) : QString();
            const qint64 id = exam.Insert(
                QStringLiteral("insert into question (科目, 题型, 题干, A, B, C, D, 难度, 对象, "
                               "分值, 图片, 编码号, 备注, 试题ID) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {rows.At(p, 0), rows.At(p, 1), rows.At(p, 2), rows.At(p, 4), rows.At(p, 5),
                 rows.At(p, 6), rows.At(p, 7), rows.At(p, 8), rows.At(p, 9), points, rows.At(p, 10),
                 answer.isValid() ? QVariant(code) : QVariant(), QuestionSeal(points, code),
                 rows.At(p, 12)});
            if (id < 0) {
                return false;
            }
        }
    }
    // The questions are renumbered and interim is emptied; a failure of either returns before
    // Commit.
    if (!RenumberTable(exam, tables.questions) ||
        !exam.Execute(QStringLiteral("delete from ") + tables.interim)) {
        return false;
    }
    return transaction.Commit();
}

bool ClearExamTables(CADOConn& exam, DrawPurpose purpose) {
    const WorkTables& tables = WorkTablesFor(purpose);
    CTransaction transaction(exam);
    const bool cleared =
        transaction.IsActive() && exam.Execute(QStringLiteral("delete from ") + tables.interim) &&
        exam.Execute(QStringLiteral("delete from ") + tables.questions) &&
        (purpose == DrawPurpose::Print || exam.Execute(QStringLiteral("delete from ticket")));
    return cleared && transaction.Commit();
}

// Each WorkTables is built once, on first use.
const WorkTables& WorkTablesFor(DrawPurpose purpose) {
    static const WorkTables exam{QStringLiteral("interim"), QStringLiteral("question")};
    static const WorkTables print{QStringLiteral("print_interim"),
                                  QStringLiteral("print_question")};
    return purpose == DrawPurpose::Print ? print : exam;
}
