// The exam entry query (查询考试) against its physical limit, at 1,000,
// 10,000 and 100,000 participant rows (one exam per ten rows). The query must
// verify every participant and arrangement seal, so the limit reads exactly
// those columns of every row and computes those MD5s, walks the index of the
// duplicate grouping once to find that there is nothing to remove, and reads
// the querying examinee's untaken exams with their taken counts; nothing else.

#include <QCoreApplication>
#include <QDateTime>

#include "bench_support.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "records/exam_rows.h"
#include "records/vocabulary.h"
#include "taking/entry.h"

namespace {

// Each exam has 10 participant rows, so N rows make N / 10 exams.
constexpr int kPerExam = 10;
const QString kStart = QStringLiteral("2030/04/01 08:00");
const QString kEnd = QStringLiteral("2030/12/31 18:00");
const QString kDepartments[3] = {QStringLiteral("教务处"), QStringLiteral("信息中心"),
                                 QStringLiteral("后勤部")};

// Examinee 7, for example, is named 考生00007, belongs to the second department (7 % 3 = 1) and has
// eid 8.
Participant Examinee(int i) {
    return {QStringLiteral("考生%1").arg(i, 5, 10, QLatin1Char('0')), kDepartments[i % 3],
            QStringLiteral("科员"), i + 1};
}

// Sealed rows as exam creation and submission leave them: `rows`
// participant rows in rows / 10 exams over rows / 10 examinees; about a third
// of the rows are taken. Examinee 0 sits every tenth exam.
void Generate(int rows) {
    const int exams = rows / kPerExam;
    // At least 10 examinees, so the divisor examinees - 1 in Generate is never 0; 1,000 rows give
    // 100 exams and 100 examinees.
    const int examinees = std::max(rows / kPerExam, kPerExam);
    CADOConn conn;
    conn.Connect(kPersonnelDb);
    CTransaction transaction(conn);
    int number = 1;
    for (int e = 0; e < exams; ++e) {
        const QString name = QStringLiteral("考试%1").arg(e);
        const qint64 examNo = conn.Insert(
            QStringLiteral("insert into ExamArrange (编号, 考试名称, 试卷名称, 开始时间, 结束时间, "
                           "考试时限, 合格分数, 备注) values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {e + 1, name, QStringLiteral("试卷"), kStart, kEnd, QStringLiteral("30"),
             QStringLiteral("60"), ArrangementSeal(name, kStart, kEnd, QString())});
        int taken = 0;
        for (int k = 0; k < kPerExam; ++k) {
            // Examinee 0 fills only the first slot of every tenth exam. Every other slot gets 1 +
            // (e × 10 + k) % (examinees - 1), which is never 0: with 100 examinees, e = 3 and k =
            // 4 give 1 + 34 % 99 = 35.
            const int who = e % 10 == 0 && k == 0 ? 0 : 1 + (e * kPerExam + k) % (examinees - 1);
            const Participant p = Examinee(who);
            const qint64 id = AddParticipantRow(conn, examNo, p, number++);
            // Examinee 0's rows are never marked taken, so every exam they sit stays open to them.
            if (who != 0 && (e + k) % 3 == 0) {
                const qint64 mark = TakenMark(id);
                // Marking a row taken changes 辅助码, so its seal is recomputed with the mark
                // included.
                conn.Execute(QStringLiteral("update JoinExam set 辅助码=?, 备注=? where ID=?"),
                             {mark,
                              ParticipantSeal(p.name, examNo, ParticipantNumber(p.eid, id),
                                              QString::number(mark)),
                              id});
                ++taken;
            }
        }
        // The count code is written after the loop, because it covers how many rows of the exam
        // were marked taken.
        conn.Execute(QStringLiteral("update ExamArrange set 保存码=? where 考试号=?"),
                     {CountCode(name, taken), examNo});
    }
    if (!transaction.Commit()) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(conn.LastError()));
        std::exit(1);
    }
}

// The physical limit of the query.
int LimitQuery(const Participant& who, const QDateTime& now) {
    static bench::SealHasher hasher;
    bench::RawDb db(kPersonnelDb);
    {
        bench::Stmt rows(db,
                         QStringLiteral("select 姓名, 考试号, 数字码, 辅助码, 备注 from JoinExam"));
        while (rows.Step()) {
            // A null 辅助码 adds nothing to the sealed text, which matches the way untaken rows were
            // sealed.
            const QString taken = rows.IsNull(3) ? QString() : QString::number(rows.Int(3));
            if (!hasher.Matches(rows.Text(0) + QString::number(rows.Int(1)) +
                                    QString::number(rows.Int(2)) + taken,
                                rows.Raw(4), rows.Bytes(4))) {
                return -1;
            }
        }
    }
    {
        bench::Stmt rows(db, QStringLiteral("select 考试名称, 开始时间, 结束时间, 时效, "
                                            "备注 from ExamArrange"));
        while (rows.Step()) {
            if (!hasher.Matches(rows.Text(0) + rows.Text(1) + rows.Text(2) + rows.Text(3),
                                rows.Raw(4), rows.Bytes(4))) {
                return -1;
            }
        }
    }
    int listed = 0;
    bench::Stmt mine(
        db,
        QStringLiteral("select a.考试名称, a.开始时间, a.保存码, (select count(*) from JoinExam t "
                       "where t.考试号=a.考试号 and t.辅助码 is not null) from ExamArrange a "
                       "where a.时效 is null and a.考试号 in (select 考试号 from JoinExam where "
                       "姓名=? and 部门=? and 职务=? and 辅助码 is null)"));
    mine.Bind(1, who.name).Bind(2, who.department).Bind(3, who.job);
    const QString nowText = ExamTimeText(now);
    while (mine.Step()) {
        // The count seal is rebuilt from the exam name, the count text and the taken count from
        // the subquery, and checked against 保存码.
        if (!hasher.Matches(mine.Text(0) + QStringLiteral("%1").arg(kelvo_build::kCountText) +
                                QString::number(mine.Int(3)),
                            mine.Raw(2), mine.Bytes(2))) {
            return -1;
        }
        // The times are compared as text, which orders zero-padded times of this form
        // chronologically, so an exam counts only once it has started.
        if (mine.Text(1) <= nowText) {
            ++listed;
        }
    }
    return listed;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QDateTime now(QDate(2030, 5, 1), QTime(10, 0));
    const Participant who = Examinee(0);

    bench::PrintHeader("exam entry query (查询考试), every seal checked", "participant rows");
    for (const int rows : bench::Sizes({1000, 10000, 100000})) {
        bench::Installation installation;
        Generate(rows);
        size_t listed = 0;
        int limitListed = 0;
        // The largest size is timed over 7 rounds instead of 15.
        const int rounds = bench::Rounds(rows >= 100000 ? 7 : 15);
        const bench::Figures figures = bench::MedianAlternating(
            rounds,
            [&] {
                const EntryQueryResult result =
                    QueryOpenExams(who.name, who.department, who.job, now);
                listed = result.exams.size();
                // Both a stopped query and a failed query end the run.
                if (result.stopped || result.failed) {
                    std::exit(1);
                }
            },
            [&] { limitListed = LimitQuery(who, now); });
        bench::PrintRow(
            qPrintable(QStringLiteral("%1 exams, %2 listed").arg(rows / kPerExam).arg(listed)),
            rows, figures);
        // Examinee 0 sits one exam in ten, so 1,000 rows (100 exams) should list 10 and 100,000
        // rows should list 1,000; both sides must agree.
        if (listed != static_cast<size_t>(limitListed)) {
            std::fprintf(stderr, "the limit listed %d\n", limitListed);
            return 1;
        }
    }
    return 0;
}
