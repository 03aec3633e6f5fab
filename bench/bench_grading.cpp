// Grading an exam of 190 questions and recording the result against its
// physical limit, with 1,000, 10,000 and 100,000 results (and as many
// participant rows) already on file. The limit reads the 190 questions and
// checks their seals, reads the participant row, and in one transaction
// writes the taken mark, the result row with its pass code and seal in one
// insert, the 190 sealed answers kept with it (80 rows an insert, the most a
// file engine binds), and the renewed count code: the cost must not follow
// the history.

#include <QCoreApplication>
#include <QDateTime>

#include "bench_support.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "records/answer_rows.h"
#include "records/exam_questions.h"
#include "records/exam_rows.h"
#include "records/vocabulary.h"
#include "taking/grading.h"

namespace {

// main derives the exam count as results / kPerExam, so the participant rows equal the results on
// file: 100,000 of each at the largest size.
constexpr int kPerExam = 10;
// The size of the generated sheet, and the number of answers every recorded result must keep when
// main checks it.
constexpr int kQuestions = 190;
const QString kStart = QStringLiteral("2030/04/01 08:00");
const QString kEnd = QStringLiteral("2030/12/31 18:00");
const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");

QString ExamName(int e) {
    return QStringLiteral("考试%1").arg(e);
}
QString PersonName(int e, int k) {
    return QStringLiteral("考生%1-%2").arg(e).arg(k);
}

// Each exam row gets 合格分数 200 and a count code for 0, and its ten participants get 编号 from one
// counter running 1 … exams × 10 over all exams; all of it commits in one transaction, and a
// failed commit exits with the connection's error.
void GeneratePersonnel(int exams, int results) {
    CADOConn conn;
    conn.Connect(kPersonnelDb);
    CTransaction transaction(conn);
    int number = 1;
    for (int e = 0; e < exams; ++e) {
        const qint64 examNo = conn.Insert(
            QStringLiteral("insert into ExamArrange (编号, 考试名称, 试卷名称, 开始时间, 结束时间, "
                           "考试时限, 合格分数, 保存码, 备注) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {e + 1, ExamName(e), QStringLiteral("试卷"), kStart, kEnd, QStringLiteral("30"),
             QStringLiteral("200"), CountCode(ExamName(e), 0),
             ArrangementSeal(ExamName(e), kStart, kEnd, QString())});
        for (int k = 0; k < kPerExam; ++k) {
            AddParticipantRow(conn, examNo, {PersonName(e, k), kDepartment, kJob, k + 1}, number++);
        }
    }
    // Results of earlier exams (their seals are not needed here).
    const QString sql = QStringLiteral(
        "insert into ExamScore (编号, 姓名, 部门, 职务, 考试号, 考试名称, 试卷名, 组卷时间, "
        "考试时间, 考试用时, 判断码, 数字码, \"32位码\", eid) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Result i belongs to exam i % exams and that exam's participant 0, with 编号 i + 1; e.g. 1,000
    // results over 100 exams gives each exam ten earlier results.
    for (int i = 0; i < results; ++i) {
        conn.Execute(sql, {i + 1, PersonName(i % exams, 0), kDepartment, kJob, 1 + i % exams,
                           ExamName(i % exams), QStringLiteral("试卷"),
                           QStringLiteral("2030/04/28 09:15:00"),
                           QStringLiteral("2030/04/30  10:00:00"), QStringLiteral("00h20m00s"),
                           CodedScore(150), PassCode(i + 1, false), MD5Hex(QString::number(i)), 1});
    }
    if (!transaction.Commit()) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(conn.LastError()));
        std::exit(1);
    }
}

// 190 sealed questions, about two thirds answered right.
void GenerateSheet() {
    CADOConn conn;
    conn.Connect(kExamDb);
    CTransaction transaction(conn);
    const char* const answers[3] = {"B", "A", "ACD"};
    const QString types[3] = {kSingleChoice, kTrueFalse, kMultipleChoice};
    for (int n = 1; n <= kQuestions; ++n) {
        // Questions 1 … 100 are single choice worth 1 with standard B, 101 … 150 true/false worth
        // 1 with A, 151 … 190 multiple choice worth 2 with ACD: 230 points in all.
        const int t = n <= 100 ? 0 : (n <= 150 ? 1 : 2);
        const QString standard = QString::fromLatin1(answers[t]);
        const double points = t == 2 ? 2.0 : 1.0;
        // The question's seal covers its points and this encoded standard; LimitGrade checks 备注 by
        // hashing the points text followed by 编码号.
        const QString code = EncodeAnswer(standard);
        // 答题 is the standard except when n is a multiple of 3, where it is D, which none of the
        // three standards equals. Worked: 67 single, 33 true/false and 27 multiple questions keep
        // the standard, 67 + 33 + 54 = 154 points, below the pass mark of 200.
        conn.Execute(
            QStringLiteral("insert into question (编号, 科目, 题型, 题干, A, B, C, D, 难度, 对象, "
                           "分值, 编码号, 备注, 答题, 试题ID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?)"),
            {n, QStringLiteral("安全"), types[t], QStringLiteral("第%1题").arg(n),
             QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁"),
             QStringLiteral("简单"), QStringLiteral("职工"), points, code,
             QuestionSeal(points, code), n % 3 ? QVariant(standard) : QVariant(QStringLiteral("D")),
             1000 + n});
    }
    transaction.Commit();
}

// The lookup by name finds one row, since PersonName includes both the exam and the index; the
// other fields repeat what the generators wrote, including pass mark 200 to match 合格分数.
ExamTicket TicketOf(int exam, int k) {
    CADOConn conn;
    conn.Connect(kPersonnelDb);
    const CRecordset row =
        conn.Query(QStringLiteral("select ID, 编号, 考试号 from JoinExam where 姓名=?"),
                   {PersonName(exam, k)});
    ExamTicket ticket;
    ticket.examineeName = PersonName(exam, k);
    ticket.department = kDepartment;
    ticket.job = kJob;
    ticket.examNo = row.GetInt(QStringLiteral("考试号"));
    ticket.examName = ExamName(exam);
    ticket.paperName = QStringLiteral("试卷");
    ticket.paperTime = QStringLiteral("2030/04/28 09:15:00");
    ticket.timeLimit = QStringLiteral("30");
    ticket.participantId = row.GetInt(QStringLiteral("ID"));
    ticket.participantNo = static_cast<int>(row.GetInt(QStringLiteral("编号")));
    ticket.passMark = 200;
    return ticket;
}

// The physical limit of grading and recording.
double LimitGrade(const ExamTicket& ticket, const QDateTime& now) {
    static bench::SealHasher hasher;
    double score = 0;
    // What each answer keeps: 试题ID, 题型, 编码号, 分值, 答题, right.
    struct Answer {
        QVariant bankId;
        QString type;
        QString code;
        double points;
        QString answer;
        bool right;
    };
    // One entry per question in 编号 order; the exam database handle goes out of scope at the end of
    // the block, before the personnel transaction opens.
    std::vector<Answer> answers;
    {
        bench::RawDb exam(kExamDb);
        bench::Stmt rows(exam, QStringLiteral("select 分值, 编码号, 备注, 答题, 题型, 试题ID "
                                              "from question order by 编号"));
        while (rows.Step()) {
            // A seal mismatch returns -1 before the personnel database is opened, so nothing is
            // written, and main's score comparison then fails.
            if (!hasher.Matches(PlainNumberText(rows.Double(0)) + rows.Text(1), rows.Raw(2),
                                rows.Bytes(2))) {
                return -1;
            }
            const QString answer = rows.IsNull(3) ? QString() : rows.Text(3);
            // A missing or empty answer is never counted right.
            const bool right = !answer.isEmpty() && answer == DecodeAnswer(rows.Text(1));
            if (right) {
                score += rows.Double(0);
            }
            answers.push_back(
                {rows.Value(5), rows.Text(4), rows.Text(1), rows.Double(0), answer, right});
        }
    }
    const QString examTime = ResultTimeText(now);
    const QString used = TimeUsedText(600);
    bench::RawDb db(kPersonnelDb);
    // The taken mark, the result, its answers and the count code all commit together at the end of
    // this transaction.
    db.Exec(QStringLiteral("begin immediate"));
    bench::Stmt who(db, QStringLiteral("select 姓名, 部门, 职务, 考试号, eid, 数字码 "
                                       "from JoinExam where ID=?"));
    who.Bind(1, ticket.participantId).Step();
    const qint64 id = ticket.participantId;
    const QString name = who.Text(0);
    const qint64 examNo = who.Int(3);
    // The mark comes from the participant ID, goes into 辅助码, and is sealed into 备注 with the name,
    // 考试号 and 数字码.
    const qint64 mark = TakenMark(id);
    bench::Stmt taken(db, QStringLiteral("update JoinExam set 辅助码=?, 备注=? where ID=?"));
    taken.Bind(1, mark)
        .Bind(2,
              QString::fromLatin1(hasher.Hex(name + QString::number(examNo) +
                                             QString::number(who.Int(5)) + QString::number(mark))))
        .Bind(3, id)
        .Run();
    // The next ID in a file is max(ID) + 1, while the next 编号 follows the row with the highest ID
    // rather than max(编号).
    bench::Stmt last(db, QStringLiteral("select max(ID), (select 编号 from ExamScore order by ID "
                                        "desc limit 1) from ExamScore"));
    last.Step();
    // The result's ID is sealed, so it is taken before the row is written:
    // past the last one in a file, from the identity's sequence on a server.
    qint64 resultId = last.Int(0) + 1;
    // On a server the sequence's next value replaces max(ID) + 1, so the ID sealed below is the
    // one the sequence hands out.
    if (!bench::BenchServer().isEmpty()) {
        bench::Stmt next(db, QStringLiteral("select nextval(pg_get_serial_sequence('examscore', "
                                            "'id'))"));
        next.Step();
        resultId = next.Int(0);
    }
    const QString coded = CodedScore(score);
    // The pass code depends on the result ID and on whether the score reaches the ticket's pass
    // mark, which the 154 points the generated answers match do not.
    const qint64 passCode = PassCode(resultId, score >= ticket.passMark);
    // The seal hashes these fields in a fixed order, so changing the order or any field's text
    // changes it.
    const QString seal = QString::fromLatin1(hasher.Hex(
        QLatin1String(kelvo_build::kResultPrefix) + coded + name + QString::number(resultId) +
        who.Text(1) + who.Text(2) + ticket.paperName + ticket.paperTime + ticket.examName +
        examTime + used + QString::number(passCode)));
    bench::Stmt add(
        db, QStringLiteral("insert into ExamScore (ID, 编号, 姓名, 部门, 职务, 考试号, eid, "
                           "试卷名, 判断码, 考试名称, 考试用时, 考试时间, 组卷时间, 数字码, "
                           "\"32位码\") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    add.Bind(1, resultId)
        .Bind(2, last.Int(1) + 1)
        .Bind(3, name)
        .Bind(4, who.Text(1))
        .Bind(5, who.Text(2))
        .Bind(6, examNo)
        .Bind(7, who.Int(4))
        .Bind(8, ticket.paperName)
        .Bind(9, coded)
        .Bind(10, ticket.examName)
        .Bind(11, used)
        .Bind(12, examTime)
        .Bind(13, ticket.paperTime)
        .Bind(14, passCode)
        .Bind(15, seal)
        .Run();
    // The kept answers, sealed.
    const QString prefix = QLatin1String(kelvo_build::kResultPrefix) + QString::number(resultId);
    const QString total = QString::number(answers.size());
    // Each row binds 11 values, 880 for a full batch; 190 answers go in batches of 80, 80 and 30,
    // and 题序 runs 1 … 190 across them through first.
    constexpr int kRows = 80;
    for (size_t first = 0; first < answers.size(); first += kRows) {
        const int rows = static_cast<int>(std::min<size_t>(kRows, answers.size() - first));
        // The statement is rebuilt for each batch because the last one has fewer value groups;
        // slot counts from 1 across all rows of one batch.
        QString sql = QStringLiteral(
            "insert into ExamAnswer (成绩ID, 题序, 题数, 试题ID, 题型, "
            "编码号, 分值, 答题, 正误, 得分, 备注) values ");
        for (int r = 0; r < rows; ++r) {
            sql += r ? QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     : QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        }
        bench::Stmt keep(db, sql);
        int slot = 0;
        for (int r = 0; r < rows; ++r) {
            const Answer& a = answers[first + static_cast<size_t>(r)];
            const qint64 number = static_cast<qint64>(first) + r + 1;
            const QString points = PlainNumberText(a.points);
            // A wrong answer is recorded and sealed with a score of 0, a right one with its full
            // points.
            const QString given = a.right ? points : QStringLiteral("0");
            const QString right = a.right ? QStringLiteral("1") : QStringLiteral("0");
            const QString seal = QString::fromLatin1(
                hasher.Hex(prefix + QString::number(number) + total + a.bankId.toString() + a.type +
                           a.code + points + a.answer + right + given));
            for (const QVariant& value :
                 {QVariant(resultId), QVariant(number), QVariant(qint64(answers.size())), a.bankId,
                  QVariant(a.type), QVariant(a.code), QVariant(points), QVariant(a.answer),
                  QVariant(qint64(a.right ? 1 : 0)), QVariant(given), QVariant(seal)}) {
                keep.Bind(++slot, value);
            }
        }
        keep.Run();
    }
    // The count runs after this participant's taken mark is written, so it includes them, and the
    // 保存码 is renewed for the new count.
    bench::Stmt count(db, QStringLiteral("select count(*) from JoinExam where 考试号=? "
                                         "and 辅助码 is not null"));
    count.Bind(1, examNo).Step();
    bench::Stmt code(db, QStringLiteral("update ExamArrange set 保存码=? where 考试号=?"));
    code.Bind(1, QString::fromLatin1(hasher.Hex(ticket.examName +
                                                QLatin1String(kelvo_build::kCountText) +
                                                QString::number(count.Int(0)))))
        .Bind(2, examNo)
        .Run();
    db.Exec(QStringLiteral("commit"));
    return score;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // now is fixed, so the exam time text and every seal built from it are the same in every call.
    const QDateTime now(QDate(2030, 5, 1), QTime(10, 30));
    bench::PrintHeader("grading 190 questions and recording the result", "results on file");
    for (const int results : bench::Sizes({1000, 10000, 100000})) {
        bench::Installation installation;
        // 1,000, 10,000 and 100,000 results give 100, 1,000 and 10,000 exams of ten participants
        // each.
        const int exams = results / kPerExam;
        GeneratePersonnel(exams, results);
        GenerateSheet();
        // Every run records another participant, alternating between the two.
        int run = 0;
        double score = 0;
        double limitScore = 0;
        ExamTicket next;
        const bench::Figures figures = bench::MedianAlternating(
            bench::Rounds(15),
            [&] {
                // Submitting opens exam.mdb once, as the screen does.
                CADOConn exam;
                if (!exam.Connect(kExamDb)) {
                    std::exit(1);
                }
                const GradeOutcome outcome = GradeAndRecord(exam, next, 600, now);
                if (outcome.failed || outcome.stopped) {
                    std::fprintf(stderr, "grading %s\n", outcome.stopped ? "stopped" : "failed");
                    std::exit(1);
                }
                score = outcome.score;
            },
            [&] { limitScore = LimitGrade(next, now); },
            [&] {
                // Tickets start at the middle exam and take its ten participants in turn: with 100
                // exams, runs 0 … 9 are participants 0 … 9 of exam 50, and run 10 starts exam 51.
                next = TicketOf(exams / 2 + run / kPerExam, run % kPerExam);
                ++run;
            });
        bench::PrintRow("verify, grade and record", results, figures);
        // Both sides grade the same sheet, so the process returns 1 unless they reach the same
        // score.
        if (score != limitScore) {
            std::fprintf(stderr, "score %.1f, the limit's %.1f\n", score, limitScore);
            return 1;
        }
        // Both sides kept every answer of every result they recorded, sealed.
        CADOConn personnel;
        personnel.Connect(kPersonnelDb);
        const CRecordset recorded = personnel.Query(
            QStringLiteral("select ID from ExamScore where ID>? order by ID"), {results});
        if (recorded.GetRecordCount() != run) {
            std::fprintf(stderr, "%d results recorded in %d runs\n", recorded.GetRecordCount(),
                         run);
            return 1;
        }
        // Each recorded result must read back as Kept with all 190 answers, whichever side wrote
        // it.
        for (int r = 0; r < recorded.GetRecordCount(); ++r) {
            const ResultAnswers kept = ReadResultAnswers(personnel, recorded.At(r, 0).toLongLong());
            if (kept.status != AnswersStatus::Kept || kept.answers.size() != size_t(kQuestions)) {
                std::fprintf(stderr, "the answers of a result are not kept whole\n");
                return 1;
            }
        }
    }
    return 0;
}
