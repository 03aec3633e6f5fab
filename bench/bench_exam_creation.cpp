// Creating an exam for 300, 3,000 and 30,000 examinees, against its physical
// limit: time (the limit writes the arrangement and one sealed row per
// participant in one transaction, each row in one insert) and memory (the
// growth of the process's peak resident size while the exam is written,
// beside the bytes of the rows themselves).

#include <QCoreApplication>
#include <QFile>

#include "bench_support.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "records/exam_rows.h"

namespace {

const QString kStart = QStringLiteral("2030/04/01 08:00");
const QString kEnd = QStringLiteral("2030/12/31 18:00");

std::vector<Participant> Examinees(int count) {
    std::vector<Participant> people;
    people.reserve(static_cast<size_t>(count));
    const QString departments[3] = {QStringLiteral("教务处"), QStringLiteral("信息中心"),
                                    QStringLiteral("后勤部")};
    for (int i = 0; i < count; ++i) {
        people.push_back({QStringLiteral("考生%1").arg(i, 5, 10, QLatin1Char('0')),
                          departments[i % 3], QStringLiteral("科员"), i + 1});
    }
    return people;
}

// The bytes the participant rows hold: their texts in UTF-8, five integers
// and the 32 characters of the seal.
double RowMegabytes(const std::vector<Participant>& people) {
    double bytes = 0;
    for (const Participant& p : people) {
        bytes += p.name.toUtf8().size() + p.department.toUtf8().size() + p.job.toUtf8().size() +
                 5 * 8 + 32;
    }
    return bytes / (1024.0 * 1024.0);
}

// A size in kB from the process's status ("VmHWM", the peak resident size,
// or "VmRSS", the current one).
long StatusKb(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLong();
        }
    }
    return 0;
}
// Sets the peak back to the current size.
void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

int g_exam = 0;

void KelvoCreate(const std::vector<Participant>& people) {
    CADOConn conn;
    conn.Connect(kPersonnelDb);
    const QString name = QStringLiteral("考试%1").arg(++g_exam);
    if (CreateExamRows(conn,
                       {name, QStringLiteral("试卷"), kStart, kEnd, QStringLiteral("30"),
                        QStringLiteral("60")},
                       people) < 0) {
        std::exit(1);
    }
}

void LimitCreate(const std::vector<Participant>& people) {
    static bench::SealHasher hasher;
    bench::RawDb db(kPersonnelDb);
    const QString name = QStringLiteral("考试%1").arg(++g_exam);
    db.Exec(QStringLiteral("begin immediate"));
    bench::Stmt arrange(db,
                        QStringLiteral("insert into ExamArrange (编号, 考试名称, 试卷名称, "
                                       "开始时间, 结束时间, 考试时限, 合格分数, 保存码, 备注) "
                                       "values ((select count(*) from ExamArrange) + 1, ?, ?, ?, "
                                       "?, ?, ?, ?, ?)"));
    arrange.Bind(1, name).Bind(2, QStringLiteral("试卷")).Bind(3, kStart).Bind(4, kEnd);
    arrange.Bind(5, QStringLiteral("30")).Bind(6, QStringLiteral("60"));
    arrange.Bind(7, QString::fromLatin1(hasher.Hex(name + QLatin1String(kelvo_build::kCountText) +
                                                   QStringLiteral("0"))));
    arrange.Bind(8, QString::fromLatin1(hasher.Hex(name + kStart + kEnd))).Run();
    const qint64 examNo = db.LastId();
    bench::Stmt last(db, QStringLiteral("select coalesce(max(ID), 0), "
                                                 "coalesce(max(编号), 0) from JoinExam"));
    last.Step();
    qint64 id = last.Int(0);
    qint64 number = last.Int(1);
    bench::Stmt add(db,
                    QStringLiteral("insert into JoinExam (ID, 编号, 姓名, 部门, 职务, 考试号, eid, "
                                   "数字码, 备注) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const Participant& p : people) {
        ++id;
        const qint64 code = ParticipantNumber(p.eid, id);
        add.Bind(1, id).Bind(2, ++number).Bind(3, p.name).Bind(4, p.department).Bind(5, p.job);
        add.Bind(6, examNo).Bind(7, p.eid).Bind(8, code);
        add.Bind(9, QString::fromLatin1(
                        hasher.Hex(p.name + QString::number(examNo) + QString::number(code))));
        add.Run();
    }
    db.Exec(QStringLiteral("commit"));
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    bench::PrintHeader("creating an exam", "participants");
    std::vector<std::pair<int, std::pair<double, double>>> memory;
    for (const int count : bench::Sizes({300, 3000, 30000})) {
        bench::Installation installation;
        const std::vector<Participant> people = Examinees(count);
        // Memory first, before the timed runs have grown the heap: the peak
        // growth over the size before.
        ResetPeak();
        const long before = StatusKb("VmRSS");
        KelvoCreate(people);
        const double kelvoMb = (StatusKb("VmHWM") - before) / 1024.0;
        memory.push_back({count, {kelvoMb, RowMegabytes(people)}});
        const bench::Figures figures = bench::MedianAlternating(
            bench::Rounds(count >= 30000 ? 5 : 9), [&] { KelvoCreate(people); },
            [&] { LimitCreate(people); });
        bench::PrintRow("time", count, figures);
    }
    std::printf("\n%-44s %12s %12s %12s %7s\n", "peak memory growth while writing", "participants",
                "Kelvo", "the rows", "ratio");
    for (const auto& [count, figures] : memory) {
        std::printf("%-44s %12d %9.2f MB %9.2f MB %6.2fx\n", "", count, figures.first,
                    figures.second, figures.second > 0 ? figures.first / figures.second : 0);
    }
    return 0;
}
