// Grading an exam of 190 questions and recording the result, with 10,000
// participant rows, 1,000 exams and 100,000 results already in personnel.mdb,
// beside the raw engine doing the same reads and writes.

#include <QCoreApplication>
#include <QDateTime>

#include "bench_support.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "records/exam_rows.h"
#include "records/exam_sheet.h"
#include "taking/grading.h"

namespace {

constexpr int kExams = 1000;
constexpr int kPerExam = 10;
constexpr int kResults = 100000;
constexpr int kQuestions = 190;
constexpr int kRuns = 15;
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

void GeneratePersonnel() {
    CADOConn conn;
    conn.Connect(kPersonnelDb);
    CTransaction transaction(conn);
    int number = 1;
    for (int e = 0; e < kExams; ++e) {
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
    for (int i = 0; i < kResults; ++i) {
        conn.Execute(sql, {i + 1, PersonName(i % kExams, 0), kDepartment, kJob, 1 + i % kExams,
                           ExamName(i % kExams), QStringLiteral("试卷"),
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
        const int t = n <= 100 ? 0 : (n <= 150 ? 1 : 2);
        const QString standard = QString::fromLatin1(answers[t]);
        const double points = t == 2 ? 2.0 : 1.0;
        const QString code = EncodeAnswer(standard);
        conn.Execute(
            QStringLiteral("insert into question (编号, 科目, 题型, 题干, A, B, C, D, 难度, 对象, "
                           "分值, 编码号, 备注, 答题) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?)"),
            {n, QStringLiteral("安全"), types[t], QStringLiteral("第%1题").arg(n),
             QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁"),
             QStringLiteral("简单"), QStringLiteral("职工"), points, code,
             QuestionSeal(points, code),
             n % 3 ? QVariant(standard) : QVariant(QStringLiteral("D"))});
    }
    transaction.Commit();
}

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

// The same reads, checks and writes on the raw engine.
double RawGrade(const ExamTicket& ticket, const QDateTime& now) {
    double score = 0;
    {
        bench::RawDb exam(kExamDb);
        bench::Stmt rows(exam.Handle(), QStringLiteral("select 分值, 编码号, 备注, 答题 from "
                                                       "question order by rowid"));
        std::vector<std::pair<double, QString>> right;
        while (rows.Step()) {
            if (QuestionSeal(rows.Double(0), rows.Text(1)) != rows.Text(2)) {
                return -1;
            }
            if (!rows.IsNull(3) && rows.Text(3) == DecodeAnswer(rows.Text(1))) {
                score += rows.Double(0);
            }
        }
    }
    const QString examTime = now.toString(QStringLiteral("yyyy/MM/dd  HH:mm:ss"));
    const QString used = TimeUsedText(600);
    bench::RawDb db(kPersonnelDb);
    db.Exec(QStringLiteral("begin immediate"));
    bench::Stmt who(db.Handle(), QStringLiteral("select ID, 姓名, 部门, 职务, 考试号, eid, 数字码 "
                                                "from JoinExam where ID=%1")
                                     .arg(ticket.participantId));
    who.Step();
    const qint64 id = who.Int(0);
    const QString name = who.Text(1);
    const qint64 examNo = who.Int(4);
    const qint64 mark = TakenMark(id);
    bench::Stmt taken(db.Handle(),
                      QStringLiteral("update JoinExam set 辅助码=?, 备注=? where ID=%1").arg(id));
    taken.Bind(1, mark)
        .Bind(2, ParticipantSeal(name, examNo, who.Int(6), QString::number(mark)))
        .Run();
    bench::Stmt last(db.Handle(),
                     QStringLiteral("select 编号 from ExamScore order by rowid desc limit 1"));
    last.Step();
    const QString coded = CodedScore(score);
    bench::Stmt add(db.Handle(),
                    QStringLiteral("insert into ExamScore (编号, 姓名, 部门, 职务, 考试号, eid, "
                                   "试卷名, 判断码, 考试名称, 考试用时, 考试时间, 组卷时间) values "
                                   "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    add.Bind(1, last.Int(0) + 1)
        .Bind(2, name)
        .Bind(3, who.Text(2))
        .Bind(4, who.Text(3))
        .Bind(5, examNo)
        .Bind(6, who.Int(5))
        .Bind(7, ticket.paperName)
        .Bind(8, coded)
        .Bind(9, ticket.examName)
        .Bind(10, used)
        .Bind(11, examTime)
        .Bind(12, ticket.paperTime)
        .Run();
    const qint64 resultId = db.LastId();
    const qint64 passCode = PassCode(resultId, score >= ticket.passMark);
    bench::Stmt pass(db.Handle(),
                     QStringLiteral("update ExamScore set 数字码=? where ID=%1").arg(resultId));
    pass.Bind(1, passCode).Run();
    ResultSealFields f{coded,
                       name,
                       resultId,
                       who.Text(2),
                       who.Text(3),
                       ticket.paperName,
                       ticket.paperTime,
                       ticket.examName,
                       examTime,
                       used,
                       passCode};
    bench::Stmt seal(db.Handle(),
                     QStringLiteral("update ExamScore set \"32位码\"=? where ID=%1").arg(resultId));
    seal.Bind(1, ResultSeal(f)).Run();
    bench::Stmt count(db.Handle(), QStringLiteral("select count(*) from JoinExam where 考试号=%1 "
                                                  "and 辅助码 is not null")
                                       .arg(examNo));
    count.Step();
    bench::Stmt code(db.Handle(),
                     QStringLiteral("update ExamArrange set 保存码=? where 考试号=%1").arg(examNo));
    code.Bind(1, CountCode(ticket.examName, count.Int(0))).Run();
    db.Exec(QStringLiteral("commit"));
    return score;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    bench::Installation installation;
    GeneratePersonnel();
    GenerateSheet();
    const QDateTime now(QDate(2030, 5, 1), QTime(10, 30));

    // Every run records a different participant.
    int run = 0;
    double score = 0;
    ExamTicket next;
    const double kelvo = bench::BestMs(
        kRuns,
        [&] {
            // Submitting opens exam.mdb once, as the screen does.
            CADOConn exam;
            if (!exam.Connect(kExamDb)) {
                std::exit(1);
            }
            const GradeOutcome outcome = GradeAndRecord(exam, next, 600, now);
            if (outcome.failed || outcome.stopped) {
                std::exit(1);
            }
            score = outcome.score;
        },
        [&] {
            next = TicketOf(400 + run / kPerExam, run % kPerExam);
            ++run;
        });
    double rawScore = 0;
    const double raw = bench::BestMs(
        kRuns, [&] { rawScore = RawGrade(next, now); },
        [&] {
            next = TicketOf(700 + run / kPerExam, run % kPerExam);
            ++run;
        });
    const double kelvoOpen = bench::BestMs(kRuns, [] {
        for (const QString& file : {kExamDb, kPersonnelDb}) {
            CADOConn conn;
            conn.Connect(file);
        }
    });
    const double rawOpen = bench::BestMs(kRuns, [] {
        for (const QString& file : {kExamDb, kPersonnelDb}) {
            bench::RawDb db(file);
        }
    });

    bench::PrintHeader("grading 190 questions (100,000 results on file)");
    bench::PrintRow("opening and keying exam.mdb and personnel.mdb", kelvoOpen, rawOpen);
    bench::PrintRow("verify, grade and record in one transaction", kelvo, raw);
    std::printf("score %.1f (raw %.1f)\n", score, rawScore);
    return score == rawScore ? 0 : 1;
}
