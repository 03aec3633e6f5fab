// Item analysis over the kept answers: the figures against a small example
// worked by hand (and by formulas written out here again), the flags against
// rows made to trigger each, ties across a group's edge, results recorded
// before answers were kept, and kept answers changed by hand.

#include <QtTest>
#include <algorithm>
#include <cmath>

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "data/sheet_reader.h"
#include "fixtures.h"
#include "records/answer_rows.h"
#include "records/exam_rows.h"
#include "records/result_rows.h"
#include "records/vocabulary.h"
#include "scores/answer_sheet.h"
#include "scores/item_analysis.h"
#include "scores/item_analysis_xlsx.h"
#include "temp_installation.h"

using namespace fixtures;

namespace {

// Every examinee that AddResult creates shares this department and job, so examinees are told
// apart by name alone.
const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");

// The test's own view of one question: id is the bank ID that the analysis reports items under,
// standard is the right answer text, and points is the question's weight in a total.
struct Question {
    qint64 id;
    QString type;
    QString standard;
    double points;
};

// An empty answer is never right. The comparison is exact, so a standard of "a" matches no answer
// "A"; the no-valid-standard flag case relies on this.
bool IsRight(const Question& q, const QString& answer) {
    return !answer.isEmpty() && answer == q.standard;
}

// An exam without participants yet.
qint64 NewExam(const QString& examName, const QString& passMark = QStringLiteral("6")) {
    // The exam starts with no participants; AddResult joins each examinee separately.
    return AddExam(examName, QStringLiteral("安全试卷"), TimeText(-10), TimeText(600), {},
                   QStringLiteral("30"), passMark);
}

// A new examinee joins the exam and sits the questions with the given answers
// (one per question); the result is recorded as grading records it, with its
// kept answers unless `keep` is false (a result from before they were kept).
void AddResult(qint64 examNo, const QString& name, const std::vector<Question>& questions,
               const QStringList& given, bool keep = true) {
    CADOConn conn;
    conn.Connect(kPersonnelDb);
    // The exam's name and pass mark are read back so the result carries the same values the
    // arrangement holds.
    const CRecordset exam = conn.Query(
        QStringLiteral("select 考试名称, 合格分数 from ExamArrange where 考试号=?"), {examNo});
    // Each call adds a fresh examinee, so repeating a name creates a second person rather than
    // reusing the first.
    const Participant person{name, kDepartment, kJob, AddExaminee(name, kDepartment, kJob)};
    ResultRecord record;
    record.participantId = AddParticipantToExam(conn, examNo, person);
    record.examineeName = name;
    record.department = kDepartment;
    record.job = kJob;
    record.examNo = examNo;
    record.paperName = QStringLiteral("安全试卷");
    record.paperTime = QStringLiteral("2030/04/28 09:15:00");
    record.examName = exam.GetString(QStringLiteral("考试名称"));
    record.examTime = ResultTimeText(TestNow());
    record.timeUsed = QStringLiteral("00h10m00s");
    for (size_t q = 0; q < questions.size(); ++q) {
        KeptAnswer kept;
        kept.questionId = questions[q].id;
        kept.type = questions[q].type;
        kept.code = EncodeAnswer(questions[q].standard);
        kept.points = questions[q].points;
        // value() returns an empty string past the end of given, so a short answer row counts its
        // missing questions as omitted and wrong.
        kept.answer = given.value(static_cast<int>(q));
        kept.correct = IsRight(questions[q], kept.answer);
        kept.given = kept.correct ? kept.points : 0;
        // The total is the sum of points earned. For example, answers A, B, A, AC and D on the
        // hand-worked questions earn 2 + 2 + 1 + 3 + 2 = 10.
        record.score += kept.given;
        // With keep false the score still counts every question, but no answers are stored, as for
        // results recorded before answers were kept.
        if (keep) {
            record.answers.push_back(kept);
        }
    }
    // The pass mark is stored as text and converted here. With the default "6", a total of exactly
    // 6 passes.
    record.passed = record.score >= exam.GetString(QStringLiteral("合格分数")).toDouble();
    if (RecordResult(conn, record) != RecordOutcome::Recorded) {
        QTest::qFail("result not recorded", __FILE__, __LINE__);
    }
}

// An exam whose examinees sat the same questions, one row of answers each.
qint64 SitExam(const QString& examName, const std::vector<Question>& questions,
               const std::vector<QStringList>& answers,
               const QString& passMark = QStringLiteral("6")) {
    const qint64 examNo = NewExam(examName, passMark);
    for (size_t i = 0; i < answers.size(); ++i) {
        // Names join the exam name, a fixed infix and the 1-based index padded to two digits, so
        // examinees stay distinct within and across exams.
        AddResult(examNo,
                  QStringLiteral("%1考生%2").arg(examName).arg(i + 1, 2, 10, QLatin1Char('0')),
                  questions, answers[i]);
    }
    return examNo;
}

ItemAnalysis Analyse(qint64 examNo) {
    CADOConn personnel;
    CADOConn questions;
    personnel.Connect(kPersonnelDb);
    questions.Connect(kQuestionsDb);
    // The question connection is passed by pointer so the analysis can look items up in the bank.
    return AnalyseExam(personnel, &questions, examNo);
}

const ItemStats* ItemOf(const ItemAnalysis& analysis, qint64 bankId) {
    const int at = analysis.IndexOf(bankId);
    // Null when the bank ID is absent from the analysis, which is why the tests QVERIFY the
    // pointer before using it.
    return at < 0 ? nullptr : &analysis.items[static_cast<size_t>(at)];
}

bool Near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

// ---- The formulas, written out again in their textbook forms ----

double Mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) {
        s += x;
    }
    return s / v.size();
}

// This divides by n. The hand-worked test checks e.sd against the sample form (n − 1) instead, but
// it feeds this population form into KR-20.
double PopulationSd(const std::vector<double>& v) {
    const double m = Mean(v);
    double s = 0;
    for (double x : v) {
        s += (x - m) * (x - m);
    }
    return std::sqrt(s / v.size());
}

// (M1 − M0) / s × √(p q) over the rest scores.
double PointBiserial(const std::vector<bool>& right, const std::vector<double>& rest) {
    // Rest scores are split by whether the examinee got the item right. Both group means are taken
    // over rest scores, so an item's own points never lift its correlation.
    std::vector<double> ones;
    std::vector<double> zeros;
    for (size_t i = 0; i < right.size(); ++i) {
        (right[i] ? ones : zeros).push_back(rest[i]);
    }
    // p is the share of examinees who are right. For the fifth hand-worked question, p = 0.2 and
    // √(p q) = √0.16 = 0.4.
    const double p = double(ones.size()) / right.size();
    return (Mean(ones) - Mean(zeros)) / PopulationSd(rest) * std::sqrt(p * (1 - p));
}

// A question's entry in a flag case: ranked from the highest total down.
struct FlagCase {
    QStringList answers;  // the target question's answer of each examinee
    QList<int> flags;     // ItemFlag values expected, in the order they are found
};

}  // namespace

// Registers FlagCase so QTest can carry it in a data column.
Q_DECLARE_METATYPE(FlagCase)

class TestItemAnalysis : public QObject {
    Q_OBJECT

private slots:
    void handWorkedExample();
    void flags_data();
    void flags();
    void tiesAcrossTheGroupEdgeShareTheirPlace();
    void differentQuestionsPerResult();
    void resultsBeforeAnswersWereKept();
    void changedAnswersAreCaught_data();
    void changedAnswersAreCaught();
    void workbookReadsBack();
    void answerSheet();
    void histogramBins_data();
    void histogramBins();
};

void TestItemAnalysis::handWorkedExample() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    AddStandardBankAndPapers();
    // Five bank questions: 2 points, 2, 1 (true/false), 3 (multiple), 2.
    const qint64 first = AddBank({QStringLiteral("安全"), kSingleChoice, QStringLiteral("职工"),
                                  QStringLiteral("简单"), 5, QStringLiteral("A")});
    // The weights sum to 10, which is the full score checked below.
    const std::vector<Question> q = {{first, kSingleChoice, QStringLiteral("A"), 2},
                                     {first + 1, kSingleChoice, QStringLiteral("B"), 2},
                                     {first + 2, kTrueFalse, QStringLiteral("A"), 1},
                                     {first + 3, kMultipleChoice, QStringLiteral("AC"), 3},
                                     {first + 4, kSingleChoice, QStringLiteral("D"), 2}};
    // Totals 10, 8, 7, 6, 5, 3, 2, 1, 0, 4: all different, pass mark 6.
    const std::vector<QStringList> answers = {
        {"A", "B", "A", "AC", "D"}, {"A", "B", "A", "AC", "C"}, {"A", "B", "B", "AC", "A"},
        {"A", "C", "A", "AC", ""},  {"A", "B", "A", "AB", "B"}, {"C", "B", "A", "ACD", "B"},
        {"A", "D", "B", "A", ""},   {"B", "C", "A", "AB", "C"}, {"D", "", "B", "", "A"},
        {"C", "B", "B", "", "D"}};
    const qint64 examNo = SitExam(QStringLiteral("期中考试"), q, answers);
    const ItemAnalysis analysis = Analyse(examNo);
    QCOMPARE(analysis.status, AnalysisStatus::Done);

    // The exam: worked by hand.
    const ExamSummary& e = analysis.exam;
    // Mean 46 / 10 = 4.6. Sorted, the totals are 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, so the median is
    // (4 + 5) / 2. Only 10, 8, 7 and 6 reach the pass mark 6.
    QCOMPARE(e.results, 10);
    QCOMPARE(e.covered, 10);
    QVERIFY(Near(e.mean, 4.6));
    QVERIFY(Near(e.median, 4.5));
    QVERIFY(Near(e.highest, 10));
    QVERIFY(Near(e.lowest, 0));
    QCOMPARE(e.passed, 4);
    QVERIFY(Near(e.passRate, 0.4));
    QVERIFY(e.sameQuestions);
    QVERIFY(Near(e.questionsPerResult, 5));
    QVERIFY(Near(e.fullScore, 10));
    const std::vector<double> totals = {10, 8, 7, 6, 5, 3, 2, 1, 0, 4};
    double squares = 0;
    for (double t : totals) {
        squares += (t - 4.6) * (t - 4.6);
    }
    const double sampleSd = std::sqrt(squares / 9);
    QVERIFY(Near(e.sd, sampleSd));

    // KR-20 with weighted items: k/(k−1) × (1 − Σ w²pq / σ²).
    const double facilities[5] = {0.6, 0.6, 0.6, 0.4, 0.2};
    double itemVariance = 0;
    for (int i = 0; i < 5; ++i) {
        itemVariance +=
            q[size_t(i)].points * q[size_t(i)].points * facilities[i] * (1 - facilities[i]);
    }
    // Here Σ w²pq = 0.96 + 0.96 + 0.24 + 2.16 + 0.64 = 4.96 and σ² = 92.4 / 10 = 9.24, so KR-20 is
    // 1.25 × (1 − 4.96 / 9.24) ≈ 0.579. The SEM, however, uses the sample sd.
    const double totalVariance = squares / 10;
    const double kr20 = 5.0 / 4.0 * (1 - itemVariance / totalVariance);
    QVERIFY2(Near(e.reliability, kr20), qPrintable(QString::number(e.reliability)));
    QVERIFY(Near(e.sem, sampleSd * std::sqrt(1 - kr20)));

    // The questions: facility and upper/lower 27 % (three each) by hand.
    const double discrimination[5] = {1 - 1.0 / 3, 1, 2.0 / 3 - 1.0 / 3, 1, 1.0 / 3};
    for (size_t i = 0; i < q.size(); ++i) {
        const ItemStats* item = ItemOf(analysis, q[i].id);
        QVERIFY(item);
        QCOMPARE(item->takers, 10);
        QCOMPARE(item->type, q[i].type);
        QCOMPARE(item->standard, q[i].standard);
        QVERIFY(item->bank.found);
        QCOMPARE(item->groupSize, 3);
        QVERIFY2(Near(item->facility, facilities[i]), qPrintable(QString::number(i)));
        QVERIFY2(Near(item->discrimination, discrimination[i]), qPrintable(QString::number(i)));
        // Point-biserial against the rest score.
        std::vector<bool> right;
        std::vector<double> rest;
        for (size_t r = 0; r < answers.size(); ++r) {
            const bool ok = IsRight(q[i], answers[r].at(int(i)));
            right.push_back(ok);
            // The rest score removes the item's own points only when it was answered right.
            rest.push_back(totals[r] - (ok ? q[i].points : 0));
        }
        QVERIFY2(Near(item->pointBiserial, PointBiserial(right, rest)),
                 qPrintable(QString::number(item->pointBiserial)));
    }
    // Option shares and omissions of two questions.
    const ItemStats* second = ItemOf(analysis, q[1].id);
    // Chosen counts options A to D. For the multiple-choice question every letter in an answer
    // counts, so AC, AB and ACD add to several options at once.
    QCOMPARE(second->chosen, (std::array<int, 4>{0, 6, 2, 1}));
    QCOMPARE(second->omitted, 1);
    QVERIFY(Near(second->OptionShare(2), 0.2));
    QVERIFY(Near(second->OmittedShare(), 0.1));
    const ItemStats* multi = ItemOf(analysis, q[3].id);
    QCOMPARE(multi->chosen, (std::array<int, 4>{8, 2, 5, 1}));
    QCOMPARE(multi->omitted, 2);
    QCOMPARE(ItemOf(analysis, q[2].id)->OptionCount(), 2);

    // Only the second question is flagged: its option A was chosen by
    // nobody. A facility of exactly 0.2 (the fifth) is not too hard.
    for (size_t i = 0; i < q.size(); ++i) {
        const ItemStats* item = ItemOf(analysis, q[i].id);
        // All other distractors were picked at least once: the first question's B, C and D, the
        // true/false B, and the fifth question's A, B and C.
        QCOMPARE(item->Flagged(), i == 1);
    }
    QCOMPARE(second->flags.size(), size_t(1));
    QCOMPARE(second->flags[0].flag, ItemFlag::UnchosenDistractor);
    QCOMPARE(second->flags[0].text, QStringLiteral("干扰项A无人选择"));
    // Single choice first, then true/false, then multiple choice.
    QCOMPARE(analysis.items[3].type, kTrueFalse);
    QCOMPARE(analysis.items[4].type, kMultipleChoice);
}

void TestItemAnalysis::flags_data() {
    QTest::addColumn<FlagCase>("cases");
    const int hard = int(ItemFlag::TooHard);
    const int easy = int(ItemFlag::TooEasy);
    const int weak = int(ItemFlag::LowDiscrimination);
    const int unchosen = int(ItemFlag::UnchosenDistractor);
    const int upper = int(ItemFlag::UpperPrefersDistractor);
    // The answers to a single-choice question (answer A), from the highest
    // total down; groups are three of ten (eleven of forty).
    QTest::newRow("clean") << FlagCase{{"A", "A", "A", "A", "A", "A", "B", "C", "D", "B"}, {}};
    QTest::newRow("too hard: facility 0.1")
        << FlagCase{{"A", "B", "C", "D", "B", "C", "D", "B", "C", "D"}, {hard}};
    QStringList easyAnswers;
    for (int i = 0; i < 39; ++i) {
        easyAnswers << QStringLiteral("A");
    }
    easyAnswers << QStringLiteral("B");
    QTest::newRow("too easy: facility 0.975, the lower group nearly all right too")
        << FlagCase{easyAnswers, {easy, weak, unchosen, unchosen}};
    QTest::newRow("low discrimination: both groups one in three")
        << FlagCase{{"A", "B", "C", "A", "A", "A", "D", "B", "C", "A"}, {weak}};
    QTest::newRow("a distractor nobody chose")
        << FlagCase{{"A", "A", "A", "A", "A", "A", "B", "C", "B", "C"}, {unchosen}};
    QTest::newRow("a distractor the upper group prefers")
        << FlagCase{{"A", "B", "A", "A", "A", "A", "A", "C", "D", "C"}, {upper}};
    QTest::newRow("no valid standard answer")
        << FlagCase{{"A", "A", "A", "A", "A", "B", "C", "D", "B", "C"},
                    {int(ItemFlag::NoStandardAnswer), hard, weak}};
}

void TestItemAnalysis::flags() {
    QFETCH(FlagCase, cases);
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    // One examinee per answer. The ten-answer rows give groups of three and the forty-answer row
    // gives groups of eleven.
    const int n = cases.answers.size();
    // Filler questions of 2 points put the examinees in a strict order: the
    // first answers all n − 1 right, the last none.
    const bool noStandard = QString::fromUtf8(QTest::currentDataTag()).startsWith("no valid");
    std::vector<Question> q = {
        {1, kSingleChoice, noStandard ? QStringLiteral("a") : QStringLiteral("A"), 1}};
    for (int f = 0; f < n - 1; ++f) {
        // Filler IDs start at 1000 so they never collide with the target's ID 1. Only the target's
        // flags are checked.
        q.push_back({1000 + f, kSingleChoice, QStringLiteral("A"), 2});
    }
    std::vector<QStringList> answers;
    for (int i = 0; i < n; ++i) {
        QStringList row{cases.answers.at(i)};
        for (int f = 0; f < n - 1; ++f) {
            row << (f < n - 1 - i ? QStringLiteral("A") : QStringLiteral("B"));
        }
        answers.push_back(row);
    }
    const ItemAnalysis analysis = Analyse(SitExam(QStringLiteral("标记考试"), q, answers));
    QCOMPARE(analysis.status, AnalysisStatus::Done);
    const ItemStats* item = ItemOf(analysis, 1);
    QVERIFY(item);
    QList<int> found;
    for (const FlagReason& reason : item->flags) {
        found << int(reason.flag);
        // Every flag must carry a reason text. The order of the codes is compared as a list, so an
        // extra or reordered flag fails the row.
        QVERIFY(!reason.text.isEmpty());
    }
    QCOMPARE(found, cases.flags);
}

void TestItemAnalysis::tiesAcrossTheGroupEdgeShareTheirPlace() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    // Four takers, groups of one. The two highest totals are equal (5), one
    // right and one wrong (B): the upper group is half of each, whatever the
    // order they were recorded in.
    std::vector<Question> q = {{1, kSingleChoice, QStringLiteral("A"), 1}};
    for (int f = 0; f < 5; ++f) {
        q.push_back({100 + f, kSingleChoice, QStringLiteral("A"), 1});
    }
    // Totals: 0 for C; 1 + 4 for the first A row; 0 + 5 for the B row; and 1 + 2 for the last. 27
    // % of four rounds to one per group, and the two fives split that one place.
    const std::vector<QStringList> answers = {{"C", "B", "B", "B", "B", "B"},   // total 0
                                              {"A", "A", "A", "A", "A", "B"},   // 5
                                              {"B", "A", "A", "A", "A", "A"},   // 5
                                              {"A", "A", "A", "B", "B", "B"}};  // 3
    const ItemAnalysis analysis = Analyse(SitExam(QStringLiteral("并列考试"), q, answers));
    const ItemStats* item = ItemOf(analysis, 1);
    QVERIFY(item);
    QCOMPARE(item->groupSize, 1);
    QVERIFY(Near(item->upperFacility, 0.5));
    QVERIFY(Near(item->lowerFacility, 0));
    QVERIFY(Near(item->discrimination, 0.5));
    // Index 1 is option B and index 2 is option C. The lowest total chose C, so the lower group's
    // only choice is C.
    QVERIFY(Near(item->upperChosen[1], 0.5));
    QVERIFY(Near(item->lowerChosen[2], 1));
    // Half a taker of the upper group chose B, none of the lower; D nobody.
    QCOMPARE(item->flags.size(), size_t(2));
    QCOMPARE(item->flags[0].flag, ItemFlag::UpperPrefersDistractor);
    QCOMPARE(item->flags[0].text, QStringLiteral("干扰项B高分组选择多于低分组"));
    // C was chosen only by the lower group, so it raises no upper-prefers flag. D was chosen by
    // nobody.
    QCOMPARE(item->flags[1].flag, ItemFlag::UnchosenDistractor);
}

void TestItemAnalysis::differentQuestionsPerResult() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    // Three results drew two questions each out of three (1 point each).
    // Reliability then takes the mean number of questions and, per result,
    // the sum of its questions' variances.
    const Question a{1, kSingleChoice, QStringLiteral("A"), 1};
    const Question b{2, kSingleChoice, QStringLiteral("A"), 1};
    const Question c{3, kSingleChoice, QStringLiteral("A"), 1};
    const qint64 examNo = NewExam(QStringLiteral("抽题考试"));
    // Each question is taken twice, once right and once wrong: a by the first and third results, b
    // by the first and second, and c by the second and third.
    AddResult(examNo, QStringLiteral("甲"), {a, b}, {"A", "A"});
    AddResult(examNo, QStringLiteral("乙"), {b, c}, {"B", "A"});
    AddResult(examNo, QStringLiteral("丙"), {a, c}, {"B", "B"});
    const ItemAnalysis analysis = Analyse(examNo);
    QCOMPARE(analysis.status, AnalysisStatus::Done);
    const ExamSummary& e = analysis.exam;
    QCOMPARE(e.covered, 3);
    QVERIFY(!e.sameQuestions);
    QVERIFY(Near(e.questionsPerResult, 2));
    // Totals 2, 1, 0: σ² = 2/3. Each question was taken twice, once right:
    // variance 0.25; each result sums two of them: 0.5.
    const double expected = 2.0 / 1.0 * (1 - 0.5 / (2.0 / 3.0));
    QVERIFY2(Near(e.reliability, expected), qPrintable(QString::number(e.reliability)));
    QCOMPARE(ItemOf(analysis, 3)->takers, 2);
}

void TestItemAnalysis::resultsBeforeAnswersWereKept() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    const std::vector<Question> q = {{1, kSingleChoice, QStringLiteral("A"), 5},
                                     {2, kSingleChoice, QStringLiteral("B"), 5}};
    // Two results from before answers were kept, then two with them.
    const qint64 examNo = NewExam(QStringLiteral("升级考试"));
    // Both results are worth 10 points in total: the first has both right, 10, and the second has
    // one right, 5.
    AddResult(examNo, QStringLiteral("甲"), q, {"A", "B"}, false);
    AddResult(examNo, QStringLiteral("乙"), q, {"A", "A"}, false);
    const ItemAnalysis before = Analyse(examNo);
    QCOMPARE(before.status, AnalysisStatus::Done);
    QCOMPARE(before.exam.results, 2);
    QCOMPARE(before.exam.covered, 0);
    QVERIFY(before.items.empty());
    // The mean still covers both results even though no answers were kept. With nothing covered,
    // there are no items and reliability is NaN.
    QVERIFY(Near(before.exam.mean, 7.5));
    QVERIFY(std::isnan(before.exam.reliability));

    // These results score 5 and 5, so the mean over all four is (10 + 5 + 5 + 5) / 4. Among the
    // covered results, question 1 is right once out of two.
    AddResult(examNo, QStringLiteral("丙"), q, {"C", "B"});
    AddResult(examNo, QStringLiteral("丁"), q, {"A", "C"});
    const ItemAnalysis after = Analyse(examNo);
    QCOMPARE(after.status, AnalysisStatus::Done);
    QCOMPARE(after.exam.results, 4);
    QCOMPARE(after.exam.covered, 2);
    // Scores over every result, questions over the covered ones.
    QVERIFY(Near(after.exam.mean, 6.25));
    QCOMPARE(ItemOf(after, 1)->takers, 2);
    QVERIFY(Near(ItemOf(after, 1)->facility, 0.5));

    // The answer sheet of an older result says it has none.
    const qint64 oldResult =
        Read(kPersonnelDb, QStringLiteral("select min(ID) as id from ExamScore"))
            .GetInt(QStringLiteral("id"));
    CADOConn personnel;
    QVERIFY(personnel.Connect(kPersonnelDb));
    // No question connection is passed. An old result has no kept rows to show, so none is needed.
    QCOMPARE(ReadAnswerSheet(personnel, nullptr, oldResult).status, SheetStatus::NoAnswers);
}

void TestItemAnalysis::changedAnswersAreCaught_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("an answer edited") << QStringLiteral(
        "update ExamAnswer set 答题='A' where ID=(select min(ID) from ExamAnswer where 答题='B')");
    QTest::newRow("right made of a wrong answer") << QStringLiteral(
        "update ExamAnswer set 正误=1 where ID=(select min(ID) from ExamAnswer where 正误=0)");
    // Only the seals tell these: the row still agrees with itself and its
    // result.
    QTest::newRow("an answer moved to another question")
        << QStringLiteral("update ExamAnswer set 试题ID=2 where ID=1");
    QTest::newRow("the type changed")
        << QStringLiteral("update ExamAnswer set 题型='判断题' where ID=1");
    QTest::newRow("a row removed")
        << QStringLiteral("delete from ExamAnswer where ID=(select max(ID) from ExamAnswer)");
    QTest::newRow("a row copied to another result") << QStringLiteral(
        "insert into ExamAnswer (成绩ID, 题序, 题数, 试题ID, 题型, 编码号, 分值, "
        "答题, 正误, 得分, 备注) select 成绩ID+1, 题序, 题数, 试题ID, 题型, "
        "编码号, 分值, 答题, 正误, 得分, 备注 from ExamAnswer where ID=1");
    QTest::newRow("the rows of two results swapped") << QStringLiteral(
        "update ExamAnswer set 成绩ID=case when 成绩ID=(select min(成绩ID) "
        "from ExamAnswer) then (select max(成绩ID) from ExamAnswer) else "
        "(select min(成绩ID) from ExamAnswer) end");
}

void TestItemAnalysis::changedAnswersAreCaught() {
    QFETCH(QString, change);
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    const std::vector<Question> q = {{1, kSingleChoice, QStringLiteral("A"), 5},
                                     {2, kSingleChoice, QStringLiteral("B"), 5}};
    const qint64 examNo = SitExam(QStringLiteral("篡改考试"), q, {{"A", "B"}, {"B", "A"}});
    // The analysis is clean before the change, so Tampered afterwards is due to the change alone.
    QCOMPARE(Analyse(examNo).status, AnalysisStatus::Done);
    QVERIFY(Exec(kPersonnelDb, change));
    QCOMPARE(Analyse(examNo).status, AnalysisStatus::Tampered);
    // The answer sheets see it too.
    CADOConn personnel;
    QVERIFY(personnel.Connect(kPersonnelDb));
    const CRecordset results =
        personnel.Query(QStringLiteral("select ID from ExamScore order by ID"));
    // A change may touch the rows of a single result only, so it is enough for one sheet to report
    // Tampered. After the first hit, the || skips the remaining reads.
    bool caught = false;
    for (int r = 0; r < results.GetRecordCount(); ++r) {
        caught =
            caught || ReadAnswerSheet(personnel, nullptr, results.At(r, 0).toLongLong()).status ==
                          SheetStatus::Tampered;
    }
    QVERIFY(caught);
}

void TestItemAnalysis::workbookReadsBack() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    const std::vector<Question> q = {{1, kSingleChoice, QStringLiteral("A"), 2},
                                     {2, kTrueFalse, QStringLiteral("B"), 1}};
    const qint64 examNo =
        SitExam(QStringLiteral("导出考试"), q, {{"A", "B"}, {"A", "A"}, {"C", "B"}, {"", "A"}},
                QStringLiteral("2"));
    const ItemAnalysis analysis = Analyse(examNo);
    QCOMPARE(analysis.status, AnalysisStatus::Done);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("试题分析.xlsx"));
    QString error;
    QVERIFY2(ExportItemAnalysisXlsx(path, analysis, &error), qPrintable(error));
    // When the variable is set, a copy of the workbook is left there. The copy's outcome is not
    // checked.
    const QString viewing = qEnvironmentVariable("KELVO_SCREENSHOT_DIR");
    if (!viewing.isEmpty()) {
        QFile::copy(path, viewing + QStringLiteral("/item-analysis-small.xlsx"));
    }

    SheetTable items;
    QVERIFY(ReadSheet(path, kItemsSheetName, &items).Ok());
    QCOMPARE(items.rows.size(), size_t(2));
    // Row 0 is the single-choice question: four takers, two right, one omission and one C.
    const QStringList first = items.rows[0];
    QCOMPARE(first.at(items.ColumnIndex(QStringLiteral("试题ID"))), QStringLiteral("1"));
    QCOMPARE(first.at(items.ColumnIndex(QStringLiteral("作答人数"))), QStringLiteral("4"));
    // Numbers read back as numbers: 0.5 of the takers right, 25 % omitted.
    QCOMPARE(first.at(items.ColumnIndex(QStringLiteral("答对率"))), QStringLiteral("0.5"));
    QCOMPARE(first.at(items.ColumnIndex(QStringLiteral("未作答"))), QStringLiteral("0.25"));
    QCOMPARE(first.at(items.ColumnIndex(QStringLiteral("选C"))), QStringLiteral("0.25"));
    // The true/false question has no options C and D.
    QCOMPARE(items.rows[1].at(items.ColumnIndex(QStringLiteral("选C"))), QString());

    SheetTable summary;
    QVERIFY(ReadSheet(path, kSummarySheetName, &summary).Ok());
    QStringList names;
    for (const QStringList& row : summary.rows) {
        names << row.at(0);
        if (row.at(0) == QStringLiteral("平均分")) {
            QCOMPARE(row.at(1), QStringLiteral("1.5"));  // (3 + 2 + 1 + 0) / 4
        }
        if (row.at(0) == QStringLiteral("成绩份数")) {
            QCOMPARE(row.at(1), QStringLiteral("4"));
        }
    }
    QVERIFY(names.contains(QStringLiteral("信度（KR-20/α）")));
    SheetTable distribution;
    QVERIFY(ReadSheet(path, kDistributionSheetName, &distribution).Ok());
    int counted = 0;
    for (const QStringList& row : distribution.rows) {
        // Summing the fourth column of every distribution row must give one entry per result.
        counted += row.at(3).toInt();
    }
    QCOMPARE(counted, 4);

    // A path inside a folder that does not exist makes the export return false, with an error
    // naming the file.
    QVERIFY(!ExportItemAnalysisXlsx(folder.filePath(QStringLiteral("无此目录/x.xlsx")), analysis,
                                    &error));
    QVERIFY(error.contains(QStringLiteral("x.xlsx")));
}

void TestItemAnalysis::answerSheet() {
    TempInstallation installation;
    QVERIFY(installation.IsValid());
    AddStandardBankAndPapers();
    const qint64 first = AddBank({QStringLiteral("安全"), kSingleChoice, QStringLiteral("职工"),
                                  QStringLiteral("简单"), 1, QStringLiteral("C")});
    const qint64 judge = AddBank({QStringLiteral("安全"), kTrueFalse, QStringLiteral("职工"),
                                  QStringLiteral("简单"), 1, QStringLiteral("B")});
    // Only the first answer is right (2 points). The true/false answer A is wrong and the
    // multiple-choice answer is empty, so the total is 2, which passes the pass mark "1".
    const std::vector<Question> q = {{first, kSingleChoice, QStringLiteral("C"), 2},
                                     {judge, kTrueFalse, QStringLiteral("B"), 1},
                                     {999999, kMultipleChoice, QStringLiteral("ABD"), 3}};
    SitExam(QStringLiteral("申诉考试"), q, {{"C", "A", ""}}, QStringLiteral("1"));
    const qint64 resultId =
        Read(kPersonnelDb, QStringLiteral("select ID from ExamScore")).GetInt(QStringLiteral("ID"));
    CADOConn personnel;
    CADOConn questions;
    QVERIFY(personnel.Connect(kPersonnelDb));
    QVERIFY(questions.Connect(kQuestionsDb));
    const AnswerSheet sheet = ReadAnswerSheet(personnel, &questions, resultId);
    QCOMPARE(sheet.status, SheetStatus::Shown);
    QCOMPARE(sheet.questions.size(), size_t(3));
    QCOMPARE(sheet.RightCount(), 1);
    QVERIFY(Near(sheet.score, 2));
    QCOMPARE(sheet.passed, QStringLiteral("是"));
    QCOMPARE(sheet.questions[0].standard, QStringLiteral("C"));
    QCOMPARE(sheet.questions[1].kept.answer, QStringLiteral("A"));
    QCOMPARE(sheet.questions[1].standard, QStringLiteral("B"));
    QVERIFY(sheet.questions[0].bank.found);
    QVERIFY(!sheet.questions[2].bank.found);  // no longer in the bank
    // The stem is read from the bank so the HTML can be checked for the escaped text.
    const QString stem =
        Read(kQuestionsDb, QStringLiteral("select 题干 from question where ID=?"), {first})
            .GetString(QStringLiteral("题干"));
    const QString html = AnswerSheetHtml(sheet);
    QVERIFY(html.contains(stem.toHtmlEscaped()));
    QVERIFY(html.contains(QStringLiteral("（未作答）")));
    QVERIFY(html.contains(QStringLiteral("题库中已无此题")));
    // The standard answer of the question that is missing from the bank still appears, because its
    // kept row carries it.
    QVERIFY(html.contains(QStringLiteral("ABD")));

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("答卷.pdf"));
    QString error;
    QVERIFY2(WriteAnswerSheetPdf(pdf, sheet, &error), qPrintable(error));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A written PDF file starts with the five-byte "%PDF-" header.
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(
        !WriteAnswerSheetPdf(folder.filePath(QStringLiteral("无此目录/答卷.pdf")), sheet, &error));
    QVERIFY(error.contains(QStringLiteral("答卷.pdf")));
    // Only one result exists in this installation, so an ID 100 higher matches nothing.
    QCOMPARE(ReadAnswerSheet(personnel, &questions, resultId + 100).status, SheetStatus::NoResult);
}

void TestItemAnalysis::histogramBins_data() {
    QTest::addColumn<double>("full");
    QTest::addColumn<QList<double>>("scores");
    QTest::addColumn<double>("width");
    QTest::addColumn<QList<int>>("counts");
    QTest::newRow("full 100: ten bins of 10, the full score in the last")
        << 100.0 << QList<double>{0, 9.5, 10, 59.5, 60, 100} << 10.0
        << QList<int>{2, 1, 0, 0, 0, 1, 1, 0, 0, 1};
    QTest::newRow("full 6: six bins of 1")
        << 6.0 << QList<double>{0, 3, 6, 6} << 1.0 << QList<int>{1, 0, 0, 1, 0, 2};
    QTest::newRow("full 27: eleven bins of 2.5")
        << 27.0 << QList<double>{26.5} << 2.5 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
}

void TestItemAnalysis::histogramBins() {
    QFETCH(double, full);
    QFETCH(QList<double>, scores);
    QFETCH(double, width);
    QFETCH(QList<int>, counts);
    ExamSummary exam;
    exam.fullScore = full;
    exam.passMark = 0;
    exam.scores.assign(scores.begin(), scores.end());
    const std::vector<HistogramBin> bins = ScoreHistogram(exam);
    QList<int> got;
    for (const HistogramBin& bin : bins) {
        // Every bin must span exactly the expected width, the last one included.
        QVERIFY(Near(bin.to - bin.from, width));
        got << bin.count;
    }
    QCOMPARE(got, counts);
}

QTEST_MAIN(TestItemAnalysis)
#include "test_item_analysis.moc"
