// The exam entry query over 10,000 participant rows of 1,000 exams, every seal
// checked, beside the raw engine running the same statements and checks.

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

constexpr int kExams = 1000;
constexpr int kExaminees = 1000;
constexpr int kPerExam = 10;  // 10,000 participant rows
const QString kStart = QStringLiteral("2030/04/01 08:00");
const QString kEnd = QStringLiteral("2030/12/31 18:00");
const QString kDepartments[3] = {QStringLiteral("教务处"), QStringLiteral("信息中心"),
                                 QStringLiteral("后勤部")};

Participant Examinee(int i) {
    return {QStringLiteral("考生%1").arg(i, 4, 10, QLatin1Char('0')), kDepartments[i % 3],
            QStringLiteral("科员"), i + 1};
}

// Sealed rows as exam creation and submission leave them; about a third of
// the other participants have taken their exam.
void Generate() {
    CADOConn conn;
    conn.Connect(kPersonnelDb);
    CTransaction transaction(conn);
    int number = 1;
    for (int e = 0; e < kExams; ++e) {
        const QString name = QStringLiteral("考试%1").arg(e);
        const qint64 examNo = conn.Insert(
            QStringLiteral("insert into ExamArrange (编号, 考试名称, 试卷名称, 开始时间, 结束时间, "
                           "考试时限, 合格分数, 备注) values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {e + 1, name, QStringLiteral("试卷"), kStart, kEnd, QStringLiteral("30"),
             QStringLiteral("60"), ArrangementSeal(name, kStart, kEnd, QString())});
        int taken = 0;
        for (int k = 0; k < kPerExam; ++k) {
            const int who = (e * kPerExam + k) % kExaminees;
            const Participant p = Examinee(who);
            const qint64 id = AddParticipantRow(conn, examNo, p, number++);
            if (who != 0 && (e + k) % 3 == 0) {
                const qint64 mark = TakenMark(id);
                conn.Execute(
                    QStringLiteral("update JoinExam set 辅助码=?, 备注=? where ID=%1").arg(id),
                    {mark, ParticipantSeal(p.name, examNo, ParticipantNumber(p.eid, id),
                                           QString::number(mark))});
                ++taken;
            }
        }
        conn.Execute(QStringLiteral("update ExamArrange set 保存码=? where 考试号=%1").arg(examNo),
                     {CountCode(name, taken)});
    }
    if (!transaction.Commit()) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(conn.LastError()));
        std::exit(1);
    }
}

// The same statements and seal checks on the raw engine.
int RawQuery(const Participant& who, const QDateTime& now) {
    bench::RawDb db(kPersonnelDb);
    db.Exec(kRemoveDuplicateParticipantsOnEntrySql);
    {
        bench::Stmt rows(db.Handle(),
                         QStringLiteral("select 姓名, 考试号, 数字码, 辅助码, 备注 from JoinExam "
                                        "order by ID"));
        while (rows.Step()) {
            const QString taken = rows.IsNull(3) ? QString() : QString::number(rows.Int(3));
            if (ParticipantSeal(rows.Text(0), rows.Int(1), rows.Int(2), taken) != rows.Text(4)) {
                return -1;
            }
        }
    }
    db.Exec(QStringLiteral("begin immediate"));
    {
        bench::Stmt rows(db.Handle(),
                         QStringLiteral("select 考试号, 考试名称, 开始时间, 结束时间, 时效, 备注 "
                                        "from ExamArrange order by 考试号"));
        while (rows.Step()) {
            const QDateTime end = ParseExamTime(rows.Text(3));
            QString status = rows.Text(4);
            if (rows.IsNull(4) && end.isValid() && end <= now) {
                status = QStringLiteral("结束");  // never the case here
            }
            if (ArrangementSeal(rows.Text(1), rows.Text(2), rows.Text(3), status) != rows.Text(5)) {
                return -1;
            }
        }
    }
    db.Exec(QStringLiteral("commit"));
    int listed = 0;
    bench::Stmt untaken(db.Handle(),
                        QStringLiteral("select 考试号 from JoinExam where 姓名=? and 部门=? and "
                                       "职务=? and 辅助码 is null order by ID"));
    untaken.Bind(1, who.name).Bind(2, who.department).Bind(3, who.job);
    while (untaken.Step()) {
        const qint64 examNo = untaken.Int(0);
        bench::Stmt count(db.Handle(),
                          QStringLiteral("select count(*) as n from JoinExam where 考试号=%1 and "
                                         "辅助码 is not null")
                              .arg(examNo));
        count.Step();
        bench::Stmt open(
            db.Handle(),
            QStringLiteral("select 考试号, 考试名称, 开始时间, 结束时间, 保存码 from "
                           "ExamArrange where 考试号=%1 and 时效 is null order by 考试号")
                .arg(examNo));
        while (open.Step()) {
            if (CountCode(open.Text(1), count.Int(0)) != open.Text(4)) {
                return -1;
            }
            if (ParseExamTime(open.Text(2)) <= now) {
                ++listed;
            }
        }
    }
    return listed;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    bench::Installation installation;
    Generate();
    const QDateTime now(QDate(2030, 5, 1), QTime(10, 0));
    const Participant who = Examinee(0);

    size_t listed = 0;
    const double kelvo = bench::BestMs(15, [&] {
        const EntryQueryResult result = QueryOpenExams(who.name, who.department, who.job, now);
        listed = result.exams.size();
        if (result.stopped || result.failed) {
            std::exit(1);
        }
    });
    int rawListed = 0;
    const double raw = bench::BestMs(15, [&] { rawListed = RawQuery(who, now); });
    const double kelvoOpen = bench::BestMs(15, [] {
        CADOConn conn;
        conn.Connect(kPersonnelDb);
    });
    const double rawOpen = bench::BestMs(15, [] { bench::RawDb db(kPersonnelDb); });

    bench::PrintHeader("exam entry query (10,000 participants, 1,000 exams)");
    bench::PrintRow("open and key personnel.mdb", kelvoOpen, rawOpen);
    bench::PrintRow("whole query, every seal checked", kelvo, raw);
    std::printf("exams listed: %zu (raw %d)\n", listed, rawListed);
    return listed == static_cast<size_t>(rawListed) ? 0 : 1;
}
