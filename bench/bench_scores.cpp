// The score query (显示全部) against its physical limit, at 1,000, 10,000 and
// 100,000 results (one exam per hundred results). Before listing, the query
// verifies the count code of every exam and the seal of every result, then
// decodes each result's score and pass code. The limit reads exactly those
// rows with the bare engine — the grouped counts, the arrangements' names and
// codes, every result row — computes the same MD5s and decodes the same two
// values; nothing else.

#include <QCoreApplication>

#include "bench_support.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "scores/score_query.h"

namespace {

// Generate writes rows / 100 exams, so a size that is not a multiple of 100 loses its remainder:
// 1,050 gives 10 exams and 1,000 results.
constexpr int kPerExam = 100;
const QString kDepartments[3] = {QStringLiteral("教务处"), QStringLiteral("信息中心"),
                                 QStringLiteral("后勤部")};

// Sealed rows as submission leaves them.
void Generate(int rows) {
    // Integer division: fewer than 100 rows gives no exams at all.
    const int exams = rows / kPerExam;
    CADOConn conn;
    conn.Connect(kPersonnelDb);
    CTransaction transaction(conn);
    int number = 1;
    for (int e = 0; e < exams; ++e) {
        const QString examName = QStringLiteral("考试%1").arg(e);
        // The count code covers the exam name and kPerExam, the number of results written for it
        // below.
        const qint64 examNo = conn.Insert(
            QStringLiteral("insert into ExamArrange (编号, 考试名称, 试卷名称, 开始时间, 结束时间, "
                           "考试时限, 合格分数, 保存码) values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {e + 1, examName, QStringLiteral("试卷"), QStringLiteral("2030/04/01 08:00"),
             QStringLiteral("2030/12/31 18:00"), QStringLiteral("30"), QStringLiteral("60"),
             CountCode(examName, kPerExam)});
        for (int k = 0; k < kPerExam; ++k) {
            ResultSealFields seal;
            // Scores run 0–100 as (e + k) % 101; e 3 and k 99 give 102 % 101 = 1.
            seal.codedScore = CodedScore((e + k) % 101);
            seal.name = QStringLiteral("考生%1").arg(e * kPerExam + k, 6, 10, QLatin1Char('0'));
            seal.department = kDepartments[k % 3];
            seal.job = QStringLiteral("科员");
            seal.paperName = QStringLiteral("试卷");
            seal.paperTime = QStringLiteral("2030/03/01 08:15:00");
            seal.examName = examName;
            seal.examTime = QStringLiteral("2030/05/02  09:30:00");
            seal.timeUsed = QStringLiteral("00:12:30");
            // 编号 runs across all results, while eid restarts at 1 in each exam.
            seal.rowId = conn.Insert(
                QStringLiteral(
                    "insert into ExamScore (编号, 姓名, 部门, 职务, 考试号, eid, 试卷名, "
                    "判断码, 考试名称, 考试用时, 考试时间, 组卷时间) "
                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {number++, seal.name, seal.department, seal.job, examNo, k + 1, seal.paperName,
                 seal.codedScore, examName, seal.timeUsed, seal.examTime, seal.paperTime});
            // Passed when the score reaches 60, the same mark as the 合格分数 written above.
            seal.passCode = PassCode(seal.rowId, (e + k) % 101 >= 60);
            conn.Execute(QStringLiteral("update ExamScore set 数字码=?, \"32位码\"=? where ID=?"),
                         {seal.passCode, ResultSeal(seal), seal.rowId});
        }
    }
    if (!transaction.Commit()) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(conn.LastError()));
        std::exit(1);
    }
}

// The physical limit: the same rows, the same MD5s, the same two decodings.
int LimitListing() {
    // Static, so it is built once and reused by every timed call.
    static bench::SealHasher hasher;
    bench::RawDb db(kPersonnelDb);
    // Keyed by 考试号: each exam's name and its count code as raw bytes.
    QHash<qint64, std::pair<QString, QByteArray>> arrangements;
    {
        bench::Stmt rows(db,
                         QStringLiteral("select 考试号, 考试名称, 保存码 from ExamArrange"));
        while (rows.Step()) {
            arrangements.insert(
                rows.Int(0), {rows.Text(1), QByteArray(reinterpret_cast<const char*>(rows.Raw(2)),
                                                       rows.Bytes(2))});
        }
    }
    {
        // Each exam with results must have an arrangement whose count code equals the MD5 of its
        // name, kCountText and its count. A result under an unknown exam or any mismatch returns
        // −1.
        bench::Stmt counts(
            db, QStringLiteral("select 考试号, count(*) from ExamScore group by 考试号"));
        const QString countText = QString::fromLatin1(kelvo_build::kCountText);
        while (counts.Step()) {
            const auto found = arrangements.constFind(counts.Int(0));
            if (found == arrangements.cend() ||
                hasher.Hex(found->first + countText + QString::number(counts.Int(1))) !=
                    found->second) {
                return -1;
            }
        }
    }
    int listed = 0;
    // Every result in ID order, with the same seal layout that the score query checks.
    bench::Stmt rows(
        db,
        QStringLiteral("select ID, 姓名, 部门, 职务, 试卷名, 组卷时间, 考试名称, 考试时间, "
                       "考试用时, 判断码, 数字码, \"32位码\" from ExamScore order by ID"));
    const QString prefix = QString::fromLatin1(kelvo_build::kResultPrefix);
    while (rows.Step()) {
        const qint64 id = rows.Int(0);
        const qint64 passCode = rows.Int(10);
        const QString coded = rows.Text(9);
        if (!hasher.Matches(prefix + coded + rows.Text(1) + QString::number(id) + rows.Text(2) +
                                rows.Text(3) + rows.Text(4) + rows.Text(5) + rows.Text(6) +
                                rows.Text(7) + rows.Text(8) + QString::number(passCode),
                            rows.Raw(11), rows.Bytes(11))) {
            return -1;
        }
        const double score =
            (coded.toDouble() - kelvo_build::kScoreAddend) / kelvo_build::kScoreMultiplier;
        // With ID 7, a pass code of kPassAddend + 7 means passed and kPassAddend − 7 means failed.
        // Anything else returns −1.
        const bool passed = passCode - id == kelvo_build::kPassAddend;
        if (!passed && passCode + id != kelvo_build::kPassAddend) {
            return -1;
        }
        // Counts rows with a non-negative decoded score. Generated scores are 0–100, so every
        // generated row is counted.
        listed += score >= 0 ? 1 : 0;
    }
    return listed;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    bench::PrintHeader("score query (显示全部), every seal checked", "results");
    for (const int rows : bench::Sizes({1000, 10000, 100000})) {
        bench::Installation installation;
        Generate(rows);
        size_t listed = 0;
        int limitListed = 0;
        const int rounds = bench::Rounds(rows >= 100000 ? 5 : 11);
        // Kelvo's listing and the limit are timed alternately over the rounds, and the medians are
        // reported.
        const bench::Figures figures = bench::MedianAlternating(
            rounds,
            [&] {
                CADOConn personnel;
                personnel.Connect(kPersonnelDb);
                const ResultListing listing = ListAllResults(personnel);
                if (listing.outcome != ListOutcome::Listed) {
                    std::fprintf(stderr, "the query did not list\n");
                    std::exit(1);
                }
                listed = listing.rows.size();
            },
            [&] { limitListed = LimitListing(); });
        bench::PrintRow(
            qPrintable(QStringLiteral("%1 exams, %2 listed").arg(rows / kPerExam).arg(listed)),
            rows, figures);
        // A −1 from the limit, cast to size_t, cannot equal the listing's row count, so a failed
        // check also ends with exit code 1.
        if (listed != static_cast<size_t>(limitListed)) {
            std::fprintf(stderr, "the limit listed %d\n", limitListed);
            return 1;
        }
    }
    return 0;
}
