#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <limits>
#include <unordered_map>
#include <vector>

#include "records/answer_rows.h"

class CADOConn;

// Item analysis of one exam over the answers kept with its results: how each
// question worked (facility, discrimination, options) and how the exam as a
// whole measured (score statistics, reliability).

inline constexpr double kNotDefined = std::numeric_limits<double>::quiet_NaN();
// The share of takers in the upper and in the lower group.
inline constexpr double kGroupShare = 0.27;
// Where a question starts to look faulty.
inline constexpr double kHardFacility = 0.2;
inline constexpr double kEasyFacility = 0.95;
inline constexpr double kLowDiscrimination = 0.2;

// A bank row as it stands now.
struct BankQuestion {
    bool found = false;  // false: no longer in the bank
    qint64 id = 0;
    int number = 0;  // 编号
    QString subject;
    QString type;
    QString stem;
    QString answer;
    std::array<QString, 4> options;
    QString difficulty;
    QString object;
};

// The bank rows of the given IDs (looked up in chunks); IDs that are not in
// the bank are absent. False when a statement failed.
bool ReadBankQuestions(CADOConn& questions, const std::vector<qint64>& ids,
                       std::unordered_map<qint64, BankQuestion>* found);

enum class ItemFlag {
    TooHard,                 // facility below kHardFacility
    TooEasy,                 // facility above kEasyFacility
    LowDiscrimination,       // upper minus lower below kLowDiscrimination
    UnchosenDistractor,      // a wrong option nobody chose
    UpperPrefersDistractor,  // a wrong option chosen more by the upper group
    NoStandardAnswer,        // the bank answer was no answer value
};

struct FlagReason {
    ItemFlag flag;
    QString text;  // for the user
};

// How one bank question worked among the results that drew it.
struct ItemStats {
    qint64 bankId = 0;
    QString type;
    QString standard;   // the decoded standard answer
    double points = 0;  // 分值
    int takers = 0;
    int correct = 0;
    int omitted = 0;
    // Takers whose answer holds each letter A … D.
    std::array<int, 4> chosen{};
    double facility = kNotDefined;  // correct ÷ takers
    // The upper and the lower kGroupShare of the takers by total score; a tie
    // across a group's edge counts each tied taker in part.
    int groupSize = 0;
    double upperFacility = kNotDefined;
    double lowerFacility = kNotDefined;
    std::array<double, 4> upperChosen{};
    std::array<double, 4> lowerChosen{};
    double discrimination = kNotDefined;  // upperFacility − lowerFacility
    // Pearson correlation of right (1) or wrong (0) with the rest score (the
    // total less this question's points).
    double pointBiserial = kNotDefined;
    std::vector<FlagReason> flags;
    BankQuestion bank;

    // 4 letters for single and multiple choice, 2 for true/false, else 0.
    int OptionCount() const;
    double OmittedShare() const;
    // Share of takers who chose the letter (0 … 3).
    double OptionShare(int letter) const;
    bool Flagged() const { return !flags.empty(); }
    QString FlagText() const;
};

// The whole exam.
struct ExamSummary {
    qint64 examNo = 0;
    QString examName;
    QString paperName;
    QString passMarkText;
    double passMark = kNotDefined;
    int results = 0;  // results of the exam
    int covered = 0;  // results with kept answers: the questions are analysed over these
    // Over every result.
    double mean = kNotDefined;
    double sd = kNotDefined;  // sample standard deviation (n − 1)
    double median = kNotDefined;
    double highest = kNotDefined;
    double lowest = kNotDefined;
    int passed = 0;
    double passRate = kNotDefined;
    // Over the covered results: KR-20 (Cronbach's alpha for unequal points);
    // when the results drew different questions, the mean number of questions
    // and the mean sum of their variances take the place of the fixed ones.
    double reliability = kNotDefined;
    double sem = kNotDefined;  // the covered scores' SD × √(1 − reliability)
    double questionsPerResult = 0;
    bool sameQuestions = true;   // every covered result had the same questions
    int unattributed = 0;        // kept answers without a bank ID (left out of the questions)
    double fullScore = 0;        // the largest points of a covered result
    std::vector<double> scores;  // every result's score, in result order
};

struct HistogramBin {
    double from = 0;
    double to = 0;  // the last bin holds its upper edge too
    int count = 0;
    QString Label() const;
};
// Bins of one round width (1, 2, 5, 10, 20, 25, 50 …) from 0 up to the full
// score (or the highest score or pass mark beyond it), at most twelve.
std::vector<HistogramBin> ScoreHistogram(const ExamSummary& exam);

enum class AnalysisStatus {
    Done,
    NoResults,  // the exam has no results
    Tampered,   // a seal is broken, or kept answers disagree with their result
    Failed,     // a statement failed
};

struct ItemAnalysis {
    AnalysisStatus status = AnalysisStatus::Failed;
    ExamSummary exam;
    // By type (single choice, true/false, multiple choice), then bank ID.
    std::vector<ItemStats> items;
    // The item of a bank ID, or -1.
    int IndexOf(qint64 bankId) const;
    int FlaggedCount() const;
};

// Accumulates results one at a time and derives every figure at the end;
// AnalyseExam feeds it while it reads.
class ItemAnalyser {
public:
    // A result of the exam, with its decoded score and verdict.
    void AddResult(double score, bool passed);
    // The kept answers of a result added before, in its question order.
    void AddAnswers(const std::vector<KeptAnswer>& answers);
    // Derives every figure; the summary's names are the caller's.
    ItemAnalysis Finish(const ExamSummary& names);

private:
    struct Taker {
        double total;
        bool right;
        quint8 letters;  // bit 0 = A … bit 3 = D
    };
    struct Item {
        ItemStats stats;
        double sumRest = 0;
        double sumRest2 = 0;
        double sumRightRest = 0;
        double sumGiven = 0;
        double sumGiven2 = 0;
        std::vector<Taker> takers;
    };
    void FinishItem(Item& item) const;

    std::vector<double> m_scores;
    int m_passed = 0;
    std::vector<double> m_coveredTotals;  // attributed points of each covered result
    std::vector<double> m_coveredScores;  // all kept points of each covered result
    double m_questionsTaken = 0;          // attributed answers over the covered results
    double m_fullScore = 0;
    int m_unattributed = 0;
    std::unordered_map<qint64, size_t> m_index;
    std::vector<Item> m_items;
};

// The analysis of exam examNo: verifies the exam's count code, the seal and
// pass code of each of its results and the seal of each kept answer, checks
// that each result's kept answers are complete and add up to its score, and
// derives the figures while reading the answers once. `questions`, when
// given, supplies the bank rows.
ItemAnalysis AnalyseExam(CADOConn& personnel, CADOConn* questions, qint64 examNo);

// ---- Choosing the exam ----

struct ExamWithResults {
    qint64 examNo = 0;
    QString examName;
    int results = 0;
};
// Every exam with results, in the order of their first result.
std::vector<ExamWithResults> ExamsWithResults(CADOConn& personnel);
// The exam of a result; 0 when there is no such result.
qint64 ExamOfResult(CADOConn& personnel, qint64 resultId);
// The exam 试题分析 opens with: that of the result chosen in the list (0 for
// none), else the one the exam-name condition names, else the first exam
// with results; 0 when no exam has results.
qint64 ChooseAnalysedExam(CADOConn& personnel, qint64 resultId, const QString& examName);

// "0.53", or "—" for a figure that is not defined.
QString FigureText(double value, int decimals = 2);
// "53.0%", or "—".
QString PercentText(double share);
// The flag reasons of the analysis, one line per flagged question.
QStringList FlagLines(const ItemAnalysis& analysis);
