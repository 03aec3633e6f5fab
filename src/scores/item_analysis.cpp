/*
 * Measures how the questions of one exam worked and how reliable the exam was, from the answers
 * kept with its results. AnalyseExam first checks the exam's arrangement and each result against
 * their seals and codes, giving each result's score to an ItemAnalyser. It then streams the kept
 * answers grouped by result, checks that each result's answers are complete and add up to its
 * score, and hands them to AddAnswers. Finish turns the accumulated sums into the exam summary,
 * per-question statistics, flags and reliability, and AnalyseExam joins bank question rows onto
 * the items. Any query failure or broken check ends the run with only a status set. Helpers also
 * build the score histogram, pick the exam to analyse and format figures.
 */
#include "scores/item_analysis.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "data/adoconn.h"
#include "data/seals.h"
#include "records/vocabulary.h"

namespace {

// Bank IDs per lookup: well under the engines' parameter limits.
constexpr size_t kLookupChunk = 500;
// Totals are sums of points with one decimal; rounded to hundredths, equal
// totals are equal doubles, so ties are found exactly.
double RoundTotal(double total) {
    // For example, 0.1 + 0.2 is 0.30000000000000004 as a double; after rounding it compares equal
    // to 0.3.
    return std::round(total * 100) / 100;
}

const char kLetters[4] = {'A', 'B', 'C', 'D'};

// Bit 0 is A through bit 3 for D, so "AC" gives 5; any other character, including lowercase
// letters, is ignored, and a repeated letter sets the same bit.
quint8 LetterBits(const QString& answer) {
    quint8 bits = 0;
    for (const QChar c : answer) {
        const int letter = c.unicode() - 'A';
        if (letter >= 0 && letter < 4) {
            bits |= static_cast<quint8>(1u << letter);
        }
    }
    return bits;
}

// Computed from running sums: for sum 6, squares 20 and n 2, the mean is 3 and the variance is 10
// − 9 = 1; max clamps tiny negative rounding errors to 0.
double PopulationVariance(double sum, double sumSquares, double n) {
    if (n <= 0) {
        return kNotDefined;
    }
    const double mean = sum / n;
    return std::max(0.0, sumSquares / n - mean * mean);
}

// Uses the n − 1 divisor: for 2 and 4, the mean is 3, the squares sum to 2, and the result is √2 ≈
// 1.414.
double SampleSd(const std::vector<double>& values) {
    const size_t n = values.size();
    if (n < 2) {
        return kNotDefined;
    }
    double sum = 0;
    for (const double v : values) {
        sum += v;
    }
    const double mean = sum / static_cast<double>(n);
    double squares = 0;
    for (const double v : values) {
        squares += (v - mean) * (v - mean);
    }
    return std::sqrt(squares / static_cast<double>(n - 1));
}

// The weight of each place of `order` in a group of the first `size` places:
// 1 inside, 0 outside, and for a block of equal totals across the edge the
// share of the places left (order-independent, so no tie decides by chance).
template <class Total>
std::vector<double> GroupWeights(const std::vector<size_t>& order, int size, Total total) {
    // For totals sorted as 90, 80, 80, 80, 70 and size 2: 90 gets weight 1, leaving 1; the block
    // of three 80s gets 1/3 each, leaving 0; 70 stays 0. The weights always sum to the size, or to
    // the place count when that is smaller.
    std::vector<double> weights(order.size(), 0.0);
    double left = size;
    size_t i = 0;
    while (i < order.size() && left > 0) {
        size_t j = i;
        // Equal totals are only grouped when they are adjacent, so `order` must be sorted by
        // total.
        while (j < order.size() && total(order[j]) == total(order[i])) {
            ++j;
        }
        const double block = static_cast<double>(j - i);
        const double weight = block <= left ? 1.0 : left / block;
        for (size_t k = i; k < j; ++k) {
            weights[k] = weight;
        }
        left -= block * weight;
        i = j;
    }
    return weights;
}

// `letter` must be 0 to 3; for true/false questions, A is marked as true and B as false.
QString LetterName(const QString& type, int letter) {
    QString name(QLatin1Char(kLetters[letter]));
    if (type == kTrueFalse) {
        name += letter == 0 ? QStringLiteral("（正确）") : QStringLiteral("（错误）");
    }
    return name;
}

}  // namespace

// ---- Bank rows ----

bool ReadBankQuestions(CADOConn& questions, const std::vector<qint64>& ids,
                       std::unordered_map<qint64, BankQuestion>* found) {
    // Queries in chunks of 500 IDs, so 1201 IDs take three queries of 500, 500 and 201. Empty
    // input runs no query and returns true. On a failed query it returns false, with rows from
    // earlier chunks already in `found`. IDs missing from the table are simply absent, and a
    // repeated ID overwrites its entry.
    for (size_t begin = 0; begin < ids.size(); begin += kLookupChunk) {
        const size_t end = std::min(ids.size(), begin + kLookupChunk);
        QVariantList params;
        for (size_t i = begin; i < end; ++i) {
            params << ids[i];
        }
        const QString marks =
            QStringLiteral("?") + QStringLiteral(",?").repeated(static_cast<int>(end - begin) - 1);
        const CRecordset rows = questions.Query(
            QStringLiteral("select ID, 编号, 科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象 "
                           "from question where ID in (") +
                marks + QLatin1Char(')'),
            params);
        if (!rows.IsOpen()) {
            return false;
        }
        for (int r = 0; r < rows.GetRecordCount(); ++r) {
            BankQuestion bank;
            bank.found = true;
            bank.id = rows.At(r, 0).toLongLong();
            bank.number = rows.At(r, 1).toInt();
            bank.subject = rows.At(r, 2).toString();
            bank.type = rows.At(r, 3).toString();
            bank.stem = rows.At(r, 4).toString();
            bank.answer = rows.At(r, 5).toString();
            // Columns 6 to 9 are options A to D.
            for (int o = 0; o < 4; ++o) {
                bank.options[static_cast<size_t>(o)] = rows.At(r, 6 + o).toString();
            }
            bank.difficulty = rows.At(r, 10).toString();
            bank.object = rows.At(r, 11).toString();
            (*found)[bank.id] = bank;
        }
    }
    return true;
}

// ---- One question ----

int ItemStats::OptionCount() const {
    // Types other than these three report 0 options, so the distractor checks skip them.
    if (type == kTrueFalse) {
        return 2;
    }
    return type == kSingleChoice || type == kMultipleChoice ? 4 : 0;
}

double ItemStats::OmittedShare() const {
    return takers > 0 ? static_cast<double>(omitted) / takers : kNotDefined;
}

double ItemStats::OptionShare(int letter) const {
    if (takers == 0 || letter < 0 || letter >= 4) {
        return kNotDefined;
    }
    // Each taker counts once per letter chosen, so on multiple choice the shares of all letters
    // can add up to more than 1.
    return static_cast<double>(chosen[static_cast<size_t>(letter)]) / takers;
}

QString ItemStats::FlagText() const {
    QStringList texts;
    for (const FlagReason& reason : flags) {
        texts << reason.text;
    }
    // Joins the reasons with a full-width semicolon.
    return texts.join(QStringLiteral("；"));
}

// ---- The histogram ----

QString HistogramBin::Label() const {
    return PlainNumberText(from) + QStringLiteral("–") + PlainNumberText(to);
}

// The top of the scale is the largest of the full score, the highest score and the pass mark (when
// defined); a top of 0 or less becomes 1.
std::vector<HistogramBin> ScoreHistogram(const ExamSummary& exam) {
    double top = exam.fullScore;
    for (const double score : exam.scores) {
        top = std::max(top, score);
    }
    if (!std::isnan(exam.passMark)) {
        top = std::max(top, exam.passMark);
    }
    if (top <= 0) {
        top = 1;
    }
    // The smallest round width that needs at most twelve bins.
    double width = 1;
    // For top 100, widths 1, 2, 2.5 and 5 need 100, 50, 40 and 20 bins, so width 10 with 10 bins
    // wins; for top 130, width 10 needs 13 bins, so width 20 with ceil(6.5) = 7 bins is used.
    for (double decade = 1;; decade *= 10) {
        bool chosen = false;
        for (const double step : {1.0, 2.0, 2.5, 5.0}) {
            width = step * decade;
            // The 1e-9 keeps a top that is an exact multiple of the width from adding a bin
            // through rounding.
            if (std::ceil(top / width - 1e-9) <= 12) {
                chosen = true;
                break;
            }
        }
        if (chosen) {
            break;
        }
    }
    const int count = std::max(1, static_cast<int>(std::ceil(top / width - 1e-9)));
    std::vector<HistogramBin> bins(static_cast<size_t>(count));
    for (int b = 0; b < count; ++b) {
        bins[static_cast<size_t>(b)].from = b * width;
        bins[static_cast<size_t>(b)].to = (b + 1) * width;
    }
    for (const double score : exam.scores) {
        // A score on an edge goes to the bin above; a score equal to the top (100 with width 10
        // and 10 bins gives index 10) and any negative score are clamped into the end bins.
        int b = static_cast<int>(std::floor(score / width + 1e-9));
        b = std::clamp(b, 0, count - 1);
        ++bins[static_cast<size_t>(b)].count;
    }
    return bins;
}

// ---- The analyser ----

void ItemAnalyser::AddResult(double score, bool passed) {
    // Every result adds its score, even one without kept answers.
    m_scores.push_back(score);
    m_passed += passed ? 1 : 0;
}

void ItemAnalyser::AddAnswers(const std::vector<KeptAnswer>& answers) {
    // A result without answers is not counted as covered and adds no question data.
    if (answers.empty()) {
        return;
    }
    double total = 0;
    double attributed = 0;
    double full = 0;
    int taken = 0;
    // `total` counts every answer, but `attributed` and `taken` count only those linked to a bank
    // question.
    for (const KeptAnswer& kept : answers) {
        total += kept.given;
        full += kept.points;
        if (kept.BankId() != 0) {
            attributed += kept.given;
            ++taken;
        }
    }
    total = RoundTotal(total);
    m_fullScore = std::max(m_fullScore, RoundTotal(full));
    // These covered totals exclude points from unattributed answers; they feed the total variance
    // for reliability.
    m_coveredTotals.push_back(RoundTotal(attributed));
    m_questionsTaken += taken;
    for (const KeptAnswer& kept : answers) {
        const qint64 id = kept.BankId();
        if (id == 0) {
            ++m_unattributed;
            continue;
        }
        // The first answer seen for a bank ID creates its item and fixes its type and standard
        // answer; later answers for the same ID only add counts.
        auto [at, added] = m_index.emplace(id, m_items.size());
        if (added) {
            Item item;
            item.stats.bankId = id;
            item.stats.type = kept.type;
            item.stats.standard = DecodeAnswer(kept.code);
            m_items.push_back(std::move(item));
        }
        Item& item = m_items[at->second];
        ItemStats& stats = item.stats;
        stats.points = std::max(stats.points, kept.points);
        ++stats.takers;
        stats.correct += kept.correct ? 1 : 0;
        stats.omitted += kept.answer.isEmpty() ? 1 : 0;
        const quint8 letters = LetterBits(kept.answer);
        for (size_t l = 0; l < 4; ++l) {
            stats.chosen[l] += (letters >> l) & 1u;
        }
        // Rest score is the result's total without this question: for total 80 and 5 points given
        // here, it is 75. Using it keeps the question from correlating with itself.
        const double rest = RoundTotal(total - kept.given);
        item.sumRest += rest;
        item.sumRest2 += rest * rest;
        item.sumRightRest += kept.correct ? rest : 0;
        item.sumGiven += kept.given;
        item.sumGiven2 += kept.given * kept.given;
        // Takers keep the full total, which is what the upper and lower groups are ranked by.
        item.takers.push_back({total, kept.correct, letters});
    }
}

void ItemAnalyser::FinishItem(Item& item) const {
    ItemStats& s = item.stats;
    const double n = s.takers;
    if (s.takers == 0) {
        return;
    }
    s.facility = s.correct / n;

    // Upper and lower groups by total score.
    if (s.takers >= 2) {
        // The group size is kGroupShare of the takers rounded, and at least 1.
        s.groupSize = std::max(1, static_cast<int>(std::lround(kGroupShare * n)));
        std::vector<size_t> order(item.takers.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        const auto total = [&item](size_t i) { return item.takers[i].total; };
        // Ties come out of the sort in no fixed order; GroupWeights shares them out so the order
        // does not matter.
        std::sort(order.begin(), order.end(), [&item](size_t a, size_t b) {
            return item.takers[a].total > item.takers[b].total;
        });
        const std::vector<double> upper = GroupWeights(order, s.groupSize, total);
        std::reverse(order.begin(), order.end());
        const std::vector<double> lower = GroupWeights(order, s.groupSize, total);
        double upperRight = 0;
        double lowerRight = 0;
        for (size_t k = 0; k < order.size(); ++k) {
            // `order` runs lowest first now; the upper weights ran highest first.
            const Taker& low = item.takers[order[k]];
            // Index k in `upper` belongs to the k-th highest taker, which is the k-th place from
            // the end of the now-ascending `order`.
            const Taker& high = item.takers[order[order.size() - 1 - k]];
            const double wu = upper[k];
            const double wl = lower[k];
            upperRight += high.right ? wu : 0;
            lowerRight += low.right ? wl : 0;
            for (size_t l = 0; l < 4; ++l) {
                s.upperChosen[l] += ((high.letters >> l) & 1u) ? wu : 0;
                s.lowerChosen[l] += ((low.letters >> l) & 1u) ? wl : 0;
            }
        }
        // The weights of a group sum to groupSize when there are at least that many takers, so
        // these are the weighted shares who got it right.
        s.upperFacility = upperRight / s.groupSize;
        s.lowerFacility = lowerRight / s.groupSize;
        s.discrimination = s.upperFacility - s.lowerFacility;
    }

    // Point-biserial: Pearson's r of right (0/1) against the rest score.
    const double sx = s.correct;
    const double varianceTerms =
        (n * sx - sx * sx) * (n * item.sumRest2 - item.sumRest * item.sumRest);
    if (varianceTerms > 1e-12) {
        s.pointBiserial = (n * item.sumRightRest - sx * item.sumRest) / std::sqrt(varianceTerms);
    }

    // Flags.
    if (s.standard.isEmpty()) {
        s.flags.push_back({ItemFlag::NoStandardAnswer, QStringLiteral("标准答案无效：无人能答对")});
    }
    if (s.facility < kHardFacility) {
        s.flags.push_back(
            {ItemFlag::TooHard, QStringLiteral("偏难：答对率%1，低于%2")
                                    .arg(FigureText(s.facility), FigureText(kHardFacility))});
    }
    if (s.facility > kEasyFacility) {
        s.flags.push_back(
            {ItemFlag::TooEasy, QStringLiteral("偏易：答对率%1，高于%2")
                                    .arg(FigureText(s.facility), FigureText(kEasyFacility))});
    }
    // With fewer than two takers no discrimination is computed, so its NaN skips this flag.
    if (!std::isnan(s.discrimination) && s.discrimination < kLowDiscrimination) {
        s.flags.push_back({ItemFlag::LowDiscrimination,
                           QStringLiteral("区分度低：高低分组答对率之差%1，低于%2")
                               .arg(FigureText(s.discrimination), FigureText(kLowDiscrimination))});
    }
    // Each wrong option within OptionCount is checked. One nobody chose is flagged; otherwise it
    // is flagged when the upper group's weighted picks exceed the lower group's. The 1e-9 absorbs
    // the fractional weights of shared ties.
    if (!s.standard.isEmpty()) {
        const quint8 right = LetterBits(s.standard);
        for (int l = 0; l < s.OptionCount(); ++l) {
            if ((right >> l) & 1u) {
                continue;
            }
            const size_t at = static_cast<size_t>(l);
            if (s.chosen[at] == 0) {
                s.flags.push_back({ItemFlag::UnchosenDistractor,
                                   QStringLiteral("干扰项%1无人选择").arg(LetterName(s.type, l))});
            } else if (s.groupSize > 0 && s.upperChosen[at] > s.lowerChosen[at] + 1e-9) {
                s.flags.push_back(
                    {ItemFlag::UpperPrefersDistractor,
                     QStringLiteral("干扰项%1高分组选择多于低分组").arg(LetterName(s.type, l))});
            }
        }
    }
}

// The items' statistics are moved into the result, so the analyser serves one Finish call.
ItemAnalysis ItemAnalyser::Finish(const ExamSummary& names) {
    ItemAnalysis analysis;
    analysis.status = AnalysisStatus::Done;
    ExamSummary& exam = analysis.exam;
    exam = names;
    exam.scores = m_scores;
    exam.results = static_cast<int>(m_scores.size());
    exam.covered = static_cast<int>(m_coveredTotals.size());
    exam.unattributed = m_unattributed;
    exam.fullScore = m_fullScore;
    exam.passed = m_passed;
    if (!m_scores.empty()) {
        std::vector<double> sorted = m_scores;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (const double v : sorted) {
            sum += v;
        }
        const size_t n = sorted.size();
        exam.mean = sum / static_cast<double>(n);
        exam.sd = SampleSd(sorted);
        // With an even count the two middle scores are averaged: 60, 70, 80, 90 give 75.
        exam.median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        exam.lowest = sorted.front();
        exam.highest = sorted.back();
        // The pass rate is taken over all results, covered or not.
        exam.passRate = static_cast<double>(m_passed) / static_cast<double>(n);
    }

    double varianceSum = 0;  // Σ over questions of takers × variance of the points given
    for (Item& item : m_items) {
        FinishItem(item);
        const double n = item.stats.takers;
        // Adds each question's takers times the population variance of the points it gave.
        varianceSum += n * PopulationVariance(item.sumGiven, item.sumGiven2, n);
        // Any question taken by fewer results than were covered marks the exam as not giving the
        // same questions to everyone.
        if (item.stats.takers != exam.covered) {
            exam.sameQuestions = false;
        }
    }
    const double covered = exam.covered;
    if (exam.covered > 0) {
        // The average number of attributed questions per covered result; it serves as k below.
        exam.questionsPerResult = m_questionsTaken / covered;
    }
    if (exam.covered >= 2 && exam.questionsPerResult > 1) {
        double sum = 0;
        double squares = 0;
        for (const double t : m_coveredTotals) {
            sum += t;
            squares += t * t;
        }
        const double totalVariance = PopulationVariance(sum, squares, covered);
        if (totalVariance > 1e-12) {
            const double k = exam.questionsPerResult;
            // Cronbach's alpha, with the summed item variances averaged over covered results: for
            // k 20, averaged item variance 15 and total variance 60, it gives 20/19 × 0.75 ≈
            // 0.789.
            exam.reliability = k / (k - 1) * (1 - (varianceSum / covered) / totalVariance);
            if (exam.reliability >= 0) {
                // SEM is the covered totals' SD times √(1 − reliability): SD 10 and reliability
                // 0.84 give 4; a negative reliability leaves it unset.
                exam.sem = SampleSd(m_coveredTotals) * std::sqrt(1 - exam.reliability);
            }
        }
    }

    // Items are ordered by question type index, with unknown types (a negative index) placed as
    // index 3, then by bank ID.
    std::sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) {
        const int ta = QuestionTypeIndex(a.stats.type);
        const int tb = QuestionTypeIndex(b.stats.type);
        const int ka = ta < 0 ? 3 : ta;
        const int kb = tb < 0 ? 3 : tb;
        return ka != kb ? ka < kb : a.stats.bankId < b.stats.bankId;
    });
    analysis.items.reserve(m_items.size());
    for (Item& item : m_items) {
        analysis.items.push_back(std::move(item.stats));
    }
    return analysis;
}

// Linear search; returns -1 when the bank ID is not among the items.
int ItemAnalysis::IndexOf(qint64 bankId) const {
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].bankId == bankId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ItemAnalysis::FlaggedCount() const {
    return static_cast<int>(
        std::count_if(items.begin(), items.end(), [](const ItemStats& s) { return s.Flagged(); }));
}

// ---- Reading one exam ----

namespace {

// An analysis with nothing but its status set.
ItemAnalysis WithStatus(AnalysisStatus status) {
    ItemAnalysis analysis;
    analysis.status = status;
    return analysis;
}

struct ResultOfExam {
    double score = 0;
};

}  // namespace

// `questions` may be null; then the bank rows are not joined.
ItemAnalysis AnalyseExam(CADOConn& personnel, CADOConn* questions, qint64 examNo) {
    ExamSummary names;
    names.examNo = examNo;
    const CRecordset arrangement = personnel.Query(
        QStringLiteral(
            "select 考试名称, 试卷名称, 合格分数, 保存码 from ExamArrange where 考试号=?"),
        {examNo});
    const CRecordset results = personnel.Query(
        QStringLiteral("select ID, 姓名, 部门, 职务, 判断码, 数字码, 考试用时, 考试时间, 考试名称, "
                       "试卷名, 组卷时间, \"32位码\" from ExamScore where 考试号=? order by ID"),
        {examNo});
    if (!arrangement.IsOpen() || !results.IsOpen()) {
        return WithStatus(AnalysisStatus::Failed);
    }
    if (results.GetRecordCount() == 0) {
        return WithStatus(AnalysisStatus::NoResults);
    }
    // Results without their arrangement were left behind by hand, as the
    // score query holds.
    if (arrangement.GetRecordCount() != 1 ||
        CountCode(arrangement.GetString(QStringLiteral("考试名称")), results.GetRecordCount()) !=
            arrangement.GetString(QStringLiteral("保存码"))) {
        return WithStatus(AnalysisStatus::Tampered);
    }
    names.examName = arrangement.GetString(QStringLiteral("考试名称"));
    names.paperName = arrangement.GetString(QStringLiteral("试卷名称"));
    names.passMarkText = arrangement.GetString(QStringLiteral("合格分数"));
    bool passMarkRead = false;
    // A pass mark that is not a number becomes not defined.
    const double passMark = names.passMarkText.toDouble(&passMarkRead);
    names.passMark = passMarkRead ? passMark : kNotDefined;

    ItemAnalyser analyser;
    QHash<qint64, ResultOfExam> byId;
    byId.reserve(results.GetRecordCount());
    // A copy to walk with the cursor, since `results` is const.
    CRecordset row = results;
    for (row.MoveFirst(); !row.IsEOF(); row.MoveNext()) {
        const ResultSealFields fields = ResultSealFieldsOf(row);
        const QString seal = row.GetString(QStringLiteral("32位码"));
        // A result without a seal is accepted; a seal that does not match its fields ends the run
        // as tampered.
        if (!seal.isEmpty() && ResultSeal(fields) != seal) {
            return WithStatus(AnalysisStatus::Tampered);
        }
        bool passed = false;
        // A null pass code counts the result as not passed.
        if (!row.IsNull(QStringLiteral("数字码"))) {
            const PassVerdict verdict = ReadPassCode(fields.passCode, fields.rowId);
            if (verdict == PassVerdict::Tampered) {
                return WithStatus(AnalysisStatus::Tampered);
            }
            passed = verdict == PassVerdict::Passed;
        }
        const double score = DecodeScore(fields.codedScore);
        byId.insert(fields.rowId, {score});
        analyser.AddResult(score, passed);
    }

    // The kept answers, once, a result at a time.
    bool tampered = false;
    qint64 current = 0;
    AnswerSequence sequence;
    std::vector<KeptAnswer> answers;
    // Closes the result gathered so far. Nothing is open while `current` is 0. The result fails
    // when its answer sequence is incomplete or its points differ from the decoded score by more
    // than 1e-6; an ID missing from `byId` is compared with a score of 0.
    const auto closeResult = [&]() {
        if (current == 0) {
            return true;
        }
        double sum = 0;
        for (const KeptAnswer& kept : answers) {
            sum += kept.given;
        }
        if (!sequence.Complete() || std::abs(sum - byId.value(current).score) > 1e-6) {
            return false;
        }
        analyser.AddAnswers(answers);
        answers.clear();
        return true;
    };
    const bool ran = personnel.ForEachRow(
        QStringLiteral(
            "select a.成绩ID, a.题序, a.题数, a.试题ID, a.题型, a.编码号, a.分值, a.答题, "
            "a.正误, a.得分, a.备注 from ExamScore s join ExamAnswer a on a.成绩ID=s.ID "
            "where s.考试号=? order by a.成绩ID, a.题序, a.ID"),
        {examNo}, [&](const CRowView& view) {
            QString seal;
            const AnswerSealFields fields = AnswerFieldsOf(view, 0, &seal);
            // The rows come ordered by result ID, so each result's answers are contiguous and a
            // new ID closes the previous one.
            if (fields.resultId != current) {
                if (!closeResult()) {
                    tampered = true;
                    return false;
                }
                current = fields.resultId;
                sequence = AnswerSequence();
            }
            if (!sequence.Add(fields, seal)) {
                tampered = true;
                return false;
            }
            answers.push_back(KeptAnswerOf(fields));
            return true;
        });
    // The row walk stopping without a tamper verdict means the query itself failed.
    if (!ran && !tampered) {
        return WithStatus(AnalysisStatus::Failed);
    }
    // The last result is only closed here, after the walk ends.
    if (tampered || !closeResult()) {
        return WithStatus(AnalysisStatus::Tampered);
    }
    ItemAnalysis analysis = analyser.Finish(names);

    if (questions && !analysis.items.empty()) {
        std::vector<qint64> ids;
        ids.reserve(analysis.items.size());
        for (const ItemStats& item : analysis.items) {
            ids.push_back(item.bankId);
        }
        std::unordered_map<qint64, BankQuestion> bank;
        if (!ReadBankQuestions(*questions, ids, &bank)) {
            return WithStatus(AnalysisStatus::Failed);
        }
        // Items whose bank question is no longer found keep the default bank entry.
        for (ItemStats& item : analysis.items) {
            const auto found = bank.find(item.bankId);
            if (found != bank.end()) {
                item.bank = found->second;
            }
        }
    }
    return analysis;
}

// ---- Choosing the exam ----

std::vector<ExamWithResults> ExamsWithResults(CADOConn& personnel) {
    // Each exam under the name its first result was filed under.
    const CRecordset rows = personnel.Query(QStringLiteral(
        "select g.考试号, s.考试名称, g.n from (select 考试号, min(ID) as first, count(*) as n "
        "from ExamScore where 考试号 is not null group by 考试号) g "
        "join ExamScore s on s.ID=g.first order by g.first"));
    // One entry per exam number with its result count, ordered by the exam's first result ID.
    std::vector<ExamWithResults> exams;
    for (int r = 0; r < rows.GetRecordCount(); ++r) {
        exams.push_back(
            {rows.At(r, 0).toLongLong(), rows.At(r, 1).toString(), rows.At(r, 2).toInt()});
    }
    return exams;
}

qint64 ExamOfResult(CADOConn& personnel, qint64 resultId) {
    const CRecordset row =
        personnel.Query(QStringLiteral("select 考试号 from ExamScore where ID=?"), {resultId});
    // Returns 0 unless exactly one result row has that ID.
    return row.GetRecordCount() == 1 ? row.GetInt(QStringLiteral("考试号")) : 0;
}

// Prefers the exam of the given result, then the earliest exam whose name matches, then the
// earliest exam; returns 0 when no exam has results.
qint64 ChooseAnalysedExam(CADOConn& personnel, qint64 resultId, const QString& examName) {
    if (resultId > 0) {
        if (const qint64 examNo = ExamOfResult(personnel, resultId)) {
            return examNo;
        }
    }
    const std::vector<ExamWithResults> exams = ExamsWithResults(personnel);
    for (const ExamWithResults& exam : exams) {
        // An empty name never matches.
        if (!examName.isEmpty() && exam.examName == examName) {
            return exam.examNo;
        }
    }
    return exams.empty() ? 0 : exams.front().examNo;
}

// ---- Texts ----

QString FigureText(double value, int decimals) {
    // An undefined value, NaN, shows as a dash.
    if (std::isnan(value)) {
        return QStringLiteral("—");
    }
    return QString::number(value, 'f', decimals);
}

QString PercentText(double share) {
    if (std::isnan(share)) {
        return QStringLiteral("—");
    }
    // Shows one decimal: 0.125 gives "12.5%".
    return QString::number(share * 100, 'f', 1) + QLatin1Char('%');
}

// One line for each flagged question: its type, its bank ID and all its reasons joined.
QStringList FlagLines(const ItemAnalysis& analysis) {
    QStringList lines;
    for (const ItemStats& item : analysis.items) {
        if (item.Flagged()) {
            lines
                << QStringLiteral("%1 %2：%3").arg(item.type).arg(item.bankId).arg(item.FlagText());
        }
    }
    return lines;
}
