// 试题分析 of one exam against its physical limit, at 100, 1,000 and 10,000
// results of 100 questions each. Before it derives a figure the analysis
// verifies the exam's count code, the seal and pass code of every result and
// the seal of every kept answer, checks that each result's answers run
// 1 … 题数 and add up to its score, then sums per question and per exam. The
// limit reads the same rows with the bare engine, computes the same MD5s,
// makes the same checks and the same sums in one pass (takers, right,
// omitted, options chosen, the upper and lower 27 % by total, the
// point-biserial sums, KR-20, mean, SD, median); nothing else. Neither side
// reads the bank rows (a hundred rows by ID, the same for both).

#include <QCoreApplication>
#include <QHash>
#include <cmath>

#include "bench_support.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "records/answer_rows.h"
#include "records/vocabulary.h"
#include "scores/item_analysis.h"

namespace {

// Every generated result keeps one answer per question, so each result has this many ExamAnswer
// rows and 题序 runs 1 to 100.
constexpr int kQuestions = 100;
// The same name goes into the ExamArrange row, its count code and every result's seal, and
// LimitAnalysis reads it back from ExamArrange to rebuild the count code.
const QString kExamName = QStringLiteral("年度考试");

// One bank question as generation uses it: its ID, its 题型, its standard answer string and its
// points.
struct Question {
    qint64 id;
    QString type;
    QString standard;
    double points;
};

// IDs run 1 to 100. q 0–59 are single choice with the standard cycling A, B, C, D (q 5 gives "B").
// q 60–79 are true/false with A or B by q % 2 (q 61 gives "B"). q 80–99 are multiple choice "ACD"
// worth 2, so full marks are 60 + 20 + 40 = 120.
std::vector<Question> MakeQuestions() {
    std::vector<Question> questions;
    const QString single[4] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                               QStringLiteral("D")};
    for (int q = 0; q < kQuestions; ++q) {
        if (q < 60) {
            questions.push_back({q + 1, kSingleChoice, single[q % 4], 1});
        } else if (q < 80) {
            questions.push_back({q + 1, kTrueFalse, single[q % 2], 1});
        } else {
            questions.push_back({q + 1, kMultipleChoice, QStringLiteral("ACD"), 2});
        }
    }
    return questions;
}

// One exam with `results` sealed results, each with its kept answers, as
// grading leaves them; returns the exam number.
qint64 Generate(int results) {
    // Every insert and update below runs inside one CTransaction. Nothing is kept unless Commit
    // succeeds at the end, and a failure there ends the program.
    const std::vector<Question> questions = MakeQuestions();
    CADOConn conn;
    conn.Connect(kPersonnelDb);
    CTransaction transaction(conn);
    // The 合格分数 "72" matches the pass test used for PassCode below. The count code covers the exam
    // name and `results`, so the analysis's count check holds only if exactly that many results
    // are written.
    const qint64 examNo = conn.Insert(
        QStringLiteral("insert into ExamArrange (编号, 考试名称, 试卷名称, 开始时间, 结束时间, "
                       "考试时限, 合格分数, 保存码) values (?, ?, ?, ?, ?, ?, ?, ?)"),
        {1, kExamName, QStringLiteral("试卷"), QStringLiteral("2030/04/01 08:00"),
         QStringLiteral("2030/12/31 18:00"), QStringLiteral("60"), QStringLiteral("72"),
         CountCode(kExamName, results)});
    // A fixed-seed linear congruential generator, so both sides of every comparison see the same
    // answers. next() takes the top 24 bits of the 32-bit state over 2^24, giving a value in [0,
    // 1).
    quint32 dice = 12345;
    const auto next = [&dice] {
        dice = dice * 1664525u + 1013904223u;
        return (dice >> 8) / double(1u << 24);
    };
    for (int r = 0; r < results; ++r) {
        // Ability steps through 0…1 as r runs through r % 97 (r 48 gives 0.5). The answer is right
        // when u < 0.3 + 0.6·ability, so between 30 % and 90 % of the time. It is wrong when u <
        // 0.95, and otherwise left empty, which counts as omitted.
        const double ability = double(r % 97) / 96;
        std::vector<KeptAnswer> kept;
        double total = 0;
        for (int q = 0; q < kQuestions; ++q) {
            const Question& question = questions[size_t(q)];
            KeptAnswer a;
            a.questionId = question.id;
            a.type = question.type;
            a.code = EncodeAnswer(question.standard);
            a.points = question.points;
            const double u = next();
            if (u < 0.3 + 0.6 * ability) {
                a.answer = question.standard;
            } else if (u < 0.95) {
                // The wrong answer differs from the standard in every case: "AC" for multiple
                // choice, otherwise "B" when the standard is "A" and "A" for any other standard.
                a.answer = question.type == kMultipleChoice
                               ? QStringLiteral("AC")
                               : (question.standard == QStringLiteral("A") ? QStringLiteral("B")
                                                                           : QStringLiteral("A"));
            }
            // Only an exact match is right. An empty answer never matches, so it earns 0 and is
            // written as not correct.
            a.correct = a.answer == question.standard;
            a.given = a.correct ? a.points : 0;
            total += a.given;
            kept.push_back(a);
        }
        // The seal is filled in only after the row exists, because it includes rowId, the ID that
        // Insert returns.
        ResultSealFields seal;
        seal.codedScore = CodedScore(total);
        seal.name = QStringLiteral("考生%1").arg(r, 6, 10, QLatin1Char('0'));
        seal.department = QStringLiteral("教务处");
        seal.job = QStringLiteral("科员");
        seal.paperName = QStringLiteral("试卷");
        seal.paperTime = QStringLiteral("2030/03/01 08:15:00");
        seal.examName = kExamName;
        seal.examTime = QStringLiteral("2030/05/02  09:30:00");
        seal.timeUsed = QStringLiteral("00:12:30");
        seal.rowId = conn.Insert(
            QStringLiteral("insert into ExamScore (编号, 姓名, 部门, 职务, 考试号, eid, 试卷名, "
                           "判断码, 考试名称, 考试用时, 考试时间, 组卷时间) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {r + 1, seal.name, seal.department, seal.job, examNo, r + 1, seal.paperName,
             seal.codedScore, kExamName, seal.timeUsed, seal.examTime, seal.paperTime});
        // The pass code depends on the row ID and on whether the total reaches 72. That is why it
        // and the seal are written by a second statement after the insert.
        seal.passCode = PassCode(seal.rowId, total >= 72);
        conn.Execute(QStringLiteral("update ExamScore set 数字码=?, \"32位码\"=? where ID=?"),
                     {seal.passCode, ResultSeal(seal), seal.rowId});
        // Stores this result's kept answers under its row ID. A failure aborts the whole benchmark
        // with the connection's error.
        if (!WriteAnswerRows(conn, seal.rowId, kept)) {
            std::fprintf(stderr, "answers not written: %s\n", qPrintable(conn.LastError()));
            std::exit(1);
        }
    }
    if (!transaction.Commit()) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(conn.LastError()));
        std::exit(1);
    }
    return examNo;
}

// What the limit derives, to compare with Kelvo's.
struct LimitFigures {
    // What main compares with Kelvo's analysis: the number of results, the number of questions,
    // the mean and the reliability.
    int results = 0;
    int items = 0;
    double mean = 0;
    double reliability = 0;
    // Upper-minus-lower discrimination of items[0], the first question met in answer order.
    double firstDiscrimination = 0;
};

// The physical limit: the same rows, the same MD5s and checks, the same sums.
LimitFigures LimitAnalysis(qint64 examNo) {
    // Static, so the hasher is built once and reused by every timed call.
    static bench::SealHasher hasher;
    bench::RawDb db(kPersonnelDb);
    LimitFigures figures;
    // Prefixed to the seal input of every result and of every kept answer.
    const QString prefix = QString::fromLatin1(kelvo_build::kResultPrefix);

    bench::Stmt arrangement(
        db, QStringLiteral("select 考试名称, 合格分数, 保存码 from ExamArrange where 考试号=?"));
    arrangement.Bind(1, examNo);
    // An exam number with no arrangement row ends the program.
    if (!arrangement.Step()) {
        std::exit(1);
    }
    const QString examName = arrangement.Text(0);
    // The stored count code is taken as raw bytes and compared with the hex MD5 that hasher.Hex
    // returns.
    const QByteArray countCode(reinterpret_cast<const char*>(arrangement.Raw(2)),
                               arrangement.Bytes(2));

    // Every result: its seal and pass code, its score.
    std::vector<double> scores;
    QHash<qint64, int> indexOf;
    int passed = 0;
    {
        // Each result's seal input is the prefix, 判断码, 姓名, ID, 部门, 职务, 试卷名, 组卷时间, 考试名称, 考试时间, 考试用时
        // and 数字码, in that order, matched against the 32位码 column. Any mismatch exits.
        bench::Stmt rows(db,
                         QStringLiteral("select ID, 姓名, 部门, 职务, 试卷名, 组卷时间, 考试名称, "
                                        "考试时间, 考试用时, 判断码, 数字码, \"32位码\" "
                                        "from ExamScore where 考试号=? order by ID"));
        rows.Bind(1, examNo);
        while (rows.Step()) {
            const qint64 id = rows.Int(0);
            const qint64 passCode = rows.Int(10);
            const QString coded = rows.Text(9);
            if (!hasher.Matches(prefix + coded + rows.Text(1) + QString::number(id) + rows.Text(2) +
                                    rows.Text(3) + rows.Text(4) + rows.Text(5) + rows.Text(6) +
                                    rows.Text(7) + rows.Text(8) + QString::number(passCode),
                                rows.Raw(11), rows.Bytes(11))) {
                std::exit(1);
            }
            // With ID 7, a pass code of kPassAddend + 7 means passed and kPassAddend − 7 means
            // failed. A code that fits neither exits.
            const bool pass = passCode - id == kelvo_build::kPassAddend;
            if (!pass && passCode + id != kelvo_build::kPassAddend) {
                std::exit(1);
            }
            passed += pass ? 1 : 0;
            // Maps the result ID to its slot in scores, which close() uses to fetch that result's
            // decoded total.
            indexOf.insert(id, int(scores.size()));
            // The score is decoded as (判断码 − kScoreAddend) / kScoreMultiplier.
            scores.push_back((coded.toDouble() - kelvo_build::kScoreAddend) /
                             kelvo_build::kScoreMultiplier);
        }
    }
    // Checked only after every row is read, because the count code covers the number of results:
    // the MD5 of the exam name, kCountText and the count.
    if (hasher.Hex(examName + QString::fromLatin1(kelvo_build::kCountText) +
                   QString::number(scores.size())) != countCode) {
        std::exit(1);
    }

    // Every kept answer, once: its seal, its agreement with itself, the
    // result's sequence and sum, and the sums of its question.
    struct Taker {
        double total;
        bool right;
        quint8 letters;
    };
    // Running sums for one question. The "rest" sums use the taker's total minus this question's
    // points when answered right, for the point-biserial.
    struct Item {
        int takers = 0;
        int right = 0;
        int omitted = 0;
        int chosen[4] = {0, 0, 0, 0};
        double points = 0;
        double sumRest = 0;
        double sumRest2 = 0;
        double sumRightRest = 0;
        std::vector<Taker> list;
    };
    // Maps a bank question ID to its index in items, in the order the IDs first appear.
    QHash<qint64, int> itemOf;
    std::vector<Item> items;
    // Ordered by result and then 题序, so each result's answers arrive together and in sequence.
    // Both close() and the expected counter depend on that order.
    bench::Stmt rows(db,
                     QStringLiteral("select a.成绩ID, a.题序, a.题数, a.试题ID, a.题型, a.编码号, "
                                    "a.分值, a.答题, a.正误, a.得分, a.备注 from ExamScore s "
                                    "join ExamAnswer a on a.成绩ID=s.ID where s.考试号=? "
                                    "order by a.成绩ID, a.题序"));
    rows.Bind(1, examNo);
    // A current of 0 means no result is open yet, so the first close() call does nothing.
    qint64 current = 0;
    int expected = 1;
    double sum = 0;
    double total = 0;
    // One result's answers are held here until its summed points have been checked against its
    // decoded score. Only then are they added to the questions' rest sums.
    std::vector<std::pair<int, bool>> pending;  // the result's items and verdicts
    std::vector<quint8> pendingLetters;
    std::vector<double> pendingPoints;
    // A sum differing from the decoded score by more than 1e-6 exits. For a taker with total 80, a
    // right 2-point answer adds rest 78 and a wrong one adds 80.
    const auto close = [&] {
        if (current == 0) {
            return;
        }
        total = scores[size_t(indexOf.value(current))];
        if (std::abs(sum - total) > 1e-6) {
            std::exit(1);
        }
        for (size_t k = 0; k < pending.size(); ++k) {
            Item& item = items[size_t(pending[k].first)];
            const double rest = total - (pending[k].second ? pendingPoints[k] : 0);
            item.sumRest += rest;
            item.sumRest2 += rest * rest;
            item.sumRightRest += pending[k].second ? rest : 0;
            item.list.push_back({total, pending[k].second, pendingLetters[k]});
        }
        pending.clear();
        pendingLetters.clear();
        pendingPoints.clear();
    };
    while (rows.Step()) {
        const qint64 resultId = rows.Int(0);
        // A new 成绩ID closes the previous result and restarts the sequence at 1 and the sum at 0.
        if (resultId != current) {
            close();
            current = resultId;
            expected = 1;
            sum = 0;
        }
        const QString number = rows.Text(1);
        const QString count = rows.Text(2);
        const QString bankId = rows.Text(3);
        const QString code = rows.Text(5);
        const QString points = rows.Text(6);
        const QString answer = rows.Text(7);
        const QString right = rows.Text(8);
        const QString given = rows.Text(9);
        // The answer seal is the prefix followed by 成绩ID, 题序, 题数, 试题ID, 题型, 编码号, 分值, 答题, 正误 and
        // 得分, matched against 备注. 题序 must also equal 1, 2, 3… within the result.
        if (!hasher.Matches(prefix + rows.Text(0) + number + count + bankId + rows.Text(4) + code +
                                points + answer + right + given,
                            rows.Raw(10), rows.Bytes(10)) ||
            number.toInt() != expected++) {
            std::exit(1);
        }
        // An answer is right when it is non-empty and equals DecodeAnswer of 编码号. 正误 must be "1"
        // exactly then, and 得分 must be the points or 0.
        const bool ok = !answer.isEmpty() && answer == DecodeAnswer(code);
        const double value = points.toDouble();
        if (ok != (right == QLatin1String("1")) || given.toDouble() != (ok ? value : 0)) {
            std::exit(1);
        }
        sum += ok ? value : 0;
        const qint64 id = bankId.toLongLong();
        auto found = itemOf.find(id);
        // The first row of a question fixes its points for the KR-20 sum.
        if (found == itemOf.end()) {
            found = itemOf.insert(id, int(items.size()));
            items.emplace_back();
            items.back().points = value;
        }
        Item& item = items[size_t(*found)];
        ++item.takers;
        item.right += ok ? 1 : 0;
        item.omitted += answer.isEmpty() ? 1 : 0;
        // Letters A–D are counted and set as bits: "ACD" sets bits 0, 2 and 3, giving 13. Any
        // other character is ignored.
        quint8 letters = 0;
        for (const QChar c : answer) {
            const int l = c.unicode() - 'A';
            if (l >= 0 && l < 4) {
                ++item.chosen[l];
                letters |= quint8(1u << l);
            }
        }
        pending.push_back({*found, ok});
        pendingLetters.push_back(letters);
        pendingPoints.push_back(value);
    }
    close();

    // The exam's figures.
    const double n = double(scores.size());
    double s = 0;
    double s2 = 0;
    for (double x : scores) {
        s += x;
        s2 += x * x;
    }
    const double mean = s / n;
    // Population variance of the totals: mean of squares minus the square of the mean.
    const double variance = s2 / n - mean * mean;
    std::vector<double> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    // Volatile so the compiler cannot drop the median and pass-rate work even though the values go
    // unused.
    volatile double median = sorted[sorted.size() / 2];
    volatile double passRate = passed / n;
    (void)median;
    (void)passRate;

    // Each question: facility, the upper and lower 27 %, point-biserial.
    double itemVariance = 0;
    // p is the share of takers right. Each question adds points² · p(1 − p) to the KR-20
    // numerator; a 2-point question with p 0.5 adds 1.
    for (size_t i = 0; i < items.size(); ++i) {
        Item& item = items[i];
        const double t = item.takers;
        const double p = item.right / t;
        itemVariance += item.points * item.points * p * (1 - p);
        // Takers are sorted by total, highest first. The groups are round(27 % of takers), so 10
        // takers give round(2.7) = 3. Discrimination is (right in upper − right in lower) / group.
        std::sort(item.list.begin(), item.list.end(),
                  [](const Taker& a, const Taker& b) { return a.total > b.total; });
        const int group = int(std::lround(t * 0.27));
        int upper = 0;
        int lower = 0;
        int upperLetters[4] = {0, 0, 0, 0};
        int lowerLetters[4] = {0, 0, 0, 0};
        for (int k = 0; k < group; ++k) {
            const Taker& high = item.list[size_t(k)];
            const Taker& low = item.list[item.list.size() - 1 - size_t(k)];
            upper += high.right ? 1 : 0;
            lower += low.right ? 1 : 0;
            for (int l = 0; l < 4; ++l) {
                upperLetters[l] += (high.letters >> l) & 1;
                lowerLetters[l] += (low.letters >> l) & 1;
            }
        }
        const double discrimination = group > 0 ? double(upper - lower) / group : 0;
        const double restMean = item.sumRest / t;
        // Population SD of the rest scores over all takers of the question.
        const double restSd = std::sqrt(item.sumRest2 / t - restMean * restMean);
        // The mean rest of takers who were right minus that of the others, over the rest SD, times
        // √(p(1 − p)). It is 0 when the SD is 0 or p is 0 or 1, which would otherwise divide by
        // zero.
        volatile double pointBiserial =
            restSd > 0 && p > 0 && p < 1 ? (item.sumRightRest / item.right -
                                            (item.sumRest - item.sumRightRest) / (t - item.right)) /
                                               restSd * std::sqrt(p * (1 - p))
                                         : 0;
        (void)pointBiserial;
        if (i == 0) {
            figures.firstDiscrimination = discrimination;
        }
    }
    const double k = double(items.size());
    figures.results = int(scores.size());
    figures.items = int(items.size());
    figures.mean = mean;
    // KR-20: k / (k − 1) · (1 − Σ item variances / total variance). With 100 questions, k / (k −
    // 1) is 100 / 99.
    figures.reliability = k / (k - 1) * (1 - itemVariance / variance);
    return figures;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    bench::PrintHeader("item analysis (试题分析), every seal checked, 100 questions", "results");
    for (const int results : bench::Sizes({100, 1000, 10000})) {
        // Each size starts from a fresh installation, so the exam generated next is the only one
        // in the bank.
        bench::Installation installation;
        const qint64 examNo = Generate(results);
        ItemAnalysis kelvo;
        LimitFigures limit;
        // 5 rounds from 10,000 results up, 11 below.
        const int rounds = results >= 10000 ? 5 : 11;
        const bench::Figures figures = bench::MedianAlternating(
            rounds,
            [&] {
                CADOConn personnel;
                personnel.Connect(kPersonnelDb);
                kelvo = AnalyseExam(personnel, nullptr, examNo);
            },
            [&] { limit = LimitAnalysis(examNo); });
        bench::PrintRow(
            qPrintable(QStringLiteral("%1 results x %2 questions").arg(results).arg(kQuestions)),
            results, figures);
        // Any difference in status, counts, mean or reliability beyond 1e-9 ends the run with exit
        // code 1.
        if (kelvo.status != AnalysisStatus::Done || kelvo.exam.results != limit.results ||
            int(kelvo.items.size()) != limit.items ||
            std::abs(kelvo.exam.mean - limit.mean) > 1e-9 ||
            std::abs(kelvo.exam.reliability - limit.reliability) > 1e-9) {
            std::fprintf(stderr,
                         "Kelvo and the limit disagree: %d/%d results, %zu/%d items, "
                         "mean %f/%f, reliability %f/%f\n",
                         kelvo.exam.results, limit.results, kelvo.items.size(), limit.items,
                         kelvo.exam.mean, limit.mean, kelvo.exam.reliability, limit.reliability);
            return 1;
        }
    }
    return 0;
}
