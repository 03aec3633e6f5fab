// Creating an exam and deleting one, with tables of 1,000 to 100,000
// examinees, participants and results in personnel.mdb, beside the raw
// engine doing the least each operation needs in one transaction. The exam holds one
// in a hundred of the rows; the participants and results of the exam that is
// deleted are spread over the whole table, so the renumbering touches it all.

#include <QCoreApplication>
#include <QSet>

#include "bench_support.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "exams/exam_creation.h"
#include "records/exam_rows.h"

namespace {

// kRuns is passed through bench::Rounds to both measurements, and main sets layout.targets to
// twice it.
constexpr int kRuns = 7;
const QString kStart = QStringLiteral("2030/04/01 08:00");
const QString kEnd = QStringLiteral("2030/12/31 18:00");
const QString kPaper = QStringLiteral("安全生产知识测验卷");
const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");

// PersonName(i) gives the same text for row i in examinee, JoinExam and ExamScore, and Measure
// builds the new exam's participants with the same names and eid k + 1, so all of them point at
// existing examinees.
QString PersonName(int i) {
    return QStringLiteral("考生%1").arg(i);
}

// Exams 0 … background-1 hold the rows nobody deletes; the targets, one per
// deletion run, take every stride-th row of both tables.
struct Layout {
    int rows = 0;        // examinees, participants and results each
    int examSize = 0;    // participants and results of one exam
    int targets = 0;     // exams to delete, one per run
    int background = 0;  // other exams
};

QString ExamName(int e) {
    return QStringLiteral("考试%1").arg(e);
}

// The target exams get 考试号 1 … targets.
void Generate(const Layout& layout) {
    // Every row of the generated data is inserted between this begin and the commit at the end, so
    // the tables are written as one transaction.
    bench::RawDb db(kPersonnelDb);
    db.Exec(QStringLiteral("begin"));
    bench::Stmt person(db, QStringLiteral("insert into examinee (编号, 姓名, 部门, 职务) "
                                          "values (?, ?, ?, ?)"));
    for (int i = 0; i < layout.rows; ++i) {
        person.Bind(1, i + 1).Bind(2, PersonName(i)).Bind(3, kDepartment).Bind(4, kJob).Run();
    }
    // Arrangement rows get 编号 1 … targets + background in insertion order, each with a count code
    // for 0, since no generated participant row carries a 辅助码.
    const int exams = layout.targets + layout.background;
    bench::Stmt exam(db,
                     QStringLiteral("insert into ExamArrange (编号, 考试名称, 试卷名称, 开始时间, "
                                    "结束时间, 考试时限, 合格分数, 保存码, 备注) values (?, ?, ?, "
                                    "?, ?, '30', '18', ?, ?)"));
    for (int e = 0; e < exams; ++e) {
        exam.Bind(1, e + 1)
            .Bind(2, ExamName(e))
            .Bind(3, kPaper)
            .Bind(4, kStart)
            .Bind(5, kEnd)
            .Bind(6, CountCode(ExamName(e), 0))
            .Bind(7, ArrangementSeal(ExamName(e), kStart, kEnd, QString()))
            .Run();
    }
    // Row i belongs to target i % stride while there are targets left for it.
    const int stride = layout.rows / layout.examSize;
    // Worked with 1,000 rows, 14 targets and 10 background exams: row 5 has slot 5 and goes to
    // target 5; row 50 has slot 50 ≥ 14 and goes to 14 + 50 % 10 = 14, the first background exam.
    // Target s owns rows s, s + 100, … up to 900 + s, which is rows / stride = 10 rows, exactly
    // examSize.
    auto owner = [&](int i) {
        const int slot = i % stride;
        return slot < layout.targets ? slot : layout.targets + i % layout.background;
    };
    bench::Stmt join(db,
                     QStringLiteral("insert into JoinExam (编号, 姓名, 部门, 职务, 考试号, eid, "
                                    "数字码, 备注) values (?, ?, ?, ?, ?, ?, ?, ?)"));
    bench::Stmt score(db, QStringLiteral("insert into ExamScore (编号, 姓名, 部门, 职务, 考试号, "
                                         "考试名称, 试卷名, 组卷时间, 考试时间, 考试用时, 判断码, "
                                         "数字码, \"32位码\", eid) values (?, ?, ?, ?, ?, ?, ?, "
                                         "'2030/03/01 09:00:00', '2030/04/02  10:00:00', "
                                         "'00h20m00s', ?, ?, ?, ?)"));
    // Row i writes one participant and one result for the same person, both with 编号 i + 1 and eid
    // i + 1, so both tables start numbered 1 … rows with no gaps, the state Measure checks for
    // again after the deletions.
    for (int i = 0; i < layout.rows; ++i) {
        const int e = owner(i);
        join.Bind(1, i + 1)
            .Bind(2, PersonName(i))
            .Bind(3, kDepartment)
            .Bind(4, kJob)
            .Bind(5, e + 1)
            .Bind(6, i + 1)
            .Bind(7, i)
            .Bind(8, MD5Hex(QString::number(i)))
            .Run();
        // The result row carries its exam's name in 考试名称, which is what RawDelete matches
        // ExamScore rows by, while JoinExam rows are matched by 考试号.
        score.Bind(1, i + 1)
            .Bind(2, PersonName(i))
            .Bind(3, kDepartment)
            .Bind(4, kJob)
            .Bind(5, e + 1)
            .Bind(6, ExamName(e))
            .Bind(7, kPaper)
            .Bind(8, CodedScore(20))
            .Bind(9, PassCode(i + 1, true))
            .Bind(10, MD5Hex(QString::number(i)))
            .Bind(11, i + 1)
            .Run();
    }
    db.Exec(QStringLiteral("commit"));
}

// ---- Creating ----

NewExamForm Form(const QString& name) {
    NewExamForm form;
    form.examName = name;
    form.timeLimit = QStringLiteral("30");
    form.passMark = QStringLiteral("18");
    form.fullScore = QStringLiteral("28.0");
    form.paperName = kPaper;
    form.startDate = QDate(2030, 5, 1);
    form.startTime = QTime(9, 0);
    form.endDate = QDate(2030, 5, 2);
    form.endTime = QTime(17, 0);
    return form;
}

// The bare minimum of creating an exam: the name checked once, the
// arrangement row and one insert per participant with its 数字码 and seal
// computed before it is written (the IDs continue the table's), duplicates
// among the new participants found in memory, as the table cannot hold any of
// the new exam's rows before. Beyond this Kelvo looks for
// duplicate participants over the whole JoinExam table after every creation
// (and removes them when there are any): that check is the difference.
qint64 RawCreate(const QString& name, const std::vector<Participant>& people) {
    bench::RawDb db(kPersonnelDb);
    bench::Stmt exists(db,
                       QStringLiteral("select 考试号 from ExamArrange where 考试名称=? limit 1"));
    // A name already in ExamArrange returns -1 before any transaction opens; Measure exits on a
    // negative return, so each round needs a new name.
    if (exists.Bind(1, name).Step()) {
        return -1;
    }
    exists.Reset();
    // The immediate transaction takes the write lock before the last 编号 and ID are read, so the
    // numbers read here stay the highest until the commit.
    db.Exec(QStringLiteral("begin immediate"));
    bench::Stmt lastExam(
        db, QStringLiteral("select 编号 from ExamArrange order by rowid desc limit 1"));
    // An empty table gives 编号 1; otherwise the new exam takes one past the 编号 of the most recently
    // inserted row.
    const int number = lastExam.Step() ? static_cast<int>(lastExam.Int(0)) + 1 : 1;
    const QString start = QStringLiteral("2030/05/01 09:00");
    const QString end = QStringLiteral("2030/05/02 17:00");
    bench::Stmt exam(db,
                     QStringLiteral("insert into ExamArrange (编号, 考试名称, 试卷名称, 开始时间, "
                                    "结束时间, 考试时限, 合格分数, 保存码, 备注) values (?, ?, ?, "
                                    "?, ?, ?, ?, ?, ?)"));
    exam.Bind(1, number)
        .Bind(2, name)
        .Bind(3, kPaper)
        .Bind(4, start)
        .Bind(5, end)
        .Bind(6, QStringLiteral("30"))
        .Bind(7, QStringLiteral("18"))
        .Bind(8, CountCode(name, 0))
        .Bind(9, ArrangementSeal(name, start, end, QString()))
        .Run();
    // The engine's last inserted row id becomes the exam's 考试号, which every participant row below
    // and its seal refer to.
    const qint64 examNo = db.LastId();
    bench::Stmt last(db, QStringLiteral("select 编号, ID from JoinExam order by ID desc "
                                        "limit 1"));
    const bool any = last.Step();
    const int lastNumber = any ? static_cast<int>(last.Int(0)) : 0;
    // IDs are assigned here rather than left to the engine because ParticipantNumber needs each
    // row's ID before the row exists, and both the 数字码 and the seal depend on it.
    qint64 nextId = any ? last.Int(1) + 1 : 1;
    bench::Stmt join(
        db, QStringLiteral("insert into JoinExam (ID, 编号, 姓名, 部门, 职务, 考试号, eid, "
                           "数字码, 备注) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSet<QString> seen;
    for (size_t j = 0; j < people.size(); ++j) {
        const Participant& p = people[j];
        // The key joins name, department and job with newlines, so two participants count as the
        // same only when all three agree.
        if (seen.contains(p.name + QLatin1Char('\n') + p.department + QLatin1Char('\n') + p.job)) {
            continue;
        }
        seen.insert(p.name + QLatin1Char('\n') + p.department + QLatin1Char('\n') + p.job);
        const qint64 id = nextId++;
        const qint64 code = ParticipantNumber(p.eid, id);
        join.Bind(1, id)
            .Bind(2, lastNumber + static_cast<int>(j) + 1)
            .Bind(3, p.name)
            .Bind(4, p.department)
            .Bind(5, p.job)
            .Bind(6, examNo)
            .Bind(7, p.eid)
            .Bind(8, code)
            .Bind(9, ParticipantSeal(p.name, examNo, code, QString()))
            .Run();
    }
    db.Exec(QStringLiteral("commit"));
    return examNo;
}

// Removes an exam by name from the two tables RawCreate writes, without renumbering; an unknown
// name still commits an empty transaction.
void DropExam(const QString& name) {
    bench::RawDb db(kPersonnelDb);
    db.Exec(QStringLiteral("begin"));
    bench::Stmt no(db, QStringLiteral("select 考试号 from ExamArrange where 考试名称=?"));
    if (no.Bind(1, name).Step()) {
        db.Exec(QStringLiteral("delete from JoinExam where 考试号=%1").arg(no.Int(0)));
        db.Exec(QStringLiteral("delete from ExamArrange where 考试号=%1").arg(no.Int(0)));
    }
    no.Reset();
    db.Exec(QStringLiteral("commit"));
}

// ---- Deleting ----

// The same statements DeleteExamRows runs, one by one on the raw engine.
void RawDeleteFrom(bench::RawDb& db, const QString& table, const QString& condition,
                   const QVariant& value) {
    // Dropping first means the create below never meets an existing table of that name.
    db.Exec(QStringLiteral("drop table if exists temp.kelvo_gone"));
    // pos, as an integer primary key, numbers the inserted values 1, 2, 3 … in the ascending 编号
    // order of the select, so a value's pos is the count of removed rows whose 编号 is at most that
    // value.
    db.Exec(QStringLiteral("create temp table kelvo_gone (pos integer primary key, n integer)"));
    db.Exec(QStringLiteral("create index temp.kelvo_gone_n on kelvo_gone (n)"));
    bench::Stmt count(
        db, QStringLiteral("select count(*) as n from %1 where %2").arg(table, condition));
    count.Bind(1, value).Step();
    count.Reset();
    bench::Stmt gone(db, QStringLiteral("insert into temp.kelvo_gone (n) select 编号 from "
                                        "%1 where (%2) and 编号 is not null order by 编号")
                             .arg(table, condition));
    gone.Bind(1, value).Run();
    // For a 编号 that occurs more than once among the removed rows, only its highest pos stays, and
    // that pos counts every copy: removing 2, 2 and 5 leaves (2, pos 2) and (5, pos 3).
    db.Exec(
        QStringLiteral("delete from temp.kelvo_gone where pos<(select max(pos) from "
                       "temp.kelvo_gone g where g.n=kelvo_gone.n)"));
    bench::Stmt remove(db, QStringLiteral("delete from %1 where %2").arg(table, condition));
    remove.Bind(1, value).Run();
    // Each remaining row above the smallest removed 编号 drops by the pos of the largest removed
    // value below it. Worked: removing 2 and 5 from 1 … 7 stores pos 1 and 2; rows 3 and 4 become
    // 2 and 3, rows 6 and 7 become 4 and 5, and row 1 is untouched.
    db.Exec(QStringLiteral("update %1 set 编号=编号-(select pos from temp.kelvo_gone where "
                           "n<%1.编号 order by n desc limit 1) where 编号>(select "
                           "min(n) from temp.kelvo_gone)")
                .arg(table));
    db.Exec(QStringLiteral("drop table temp.kelvo_gone"));
}

// The exam's name is read before its row goes, because ExamScore is matched by 考试名称; all three
// tables are cleared and renumbered inside one immediate transaction.
void RawDelete(qint64 examNo) {
    bench::RawDb db(kPersonnelDb);
    db.Exec(QStringLiteral("begin immediate"));
    bench::Stmt exam(db, QStringLiteral("select 编号, 考试名称 from ExamArrange where 考试号=?"));
    exam.Bind(1, examNo).Step();
    const QString name = exam.Text(1);
    exam.Reset();
    RawDeleteFrom(db, QStringLiteral("ExamArrange"), QStringLiteral("考试号=?"), examNo);
    RawDeleteFrom(db, QStringLiteral("JoinExam"), QStringLiteral("考试号=?"), examNo);
    RawDeleteFrom(db, QStringLiteral("ExamScore"), QStringLiteral("考试名称=?"), name);
    db.Exec(QStringLiteral("commit"));
}

// Each call opens its own connection and returns the first column of the first row as an integer.
qint64 CountOf(const QString& sql) {
    bench::RawDb db(kPersonnelDb);
    bench::Stmt rs(db, sql);
    rs.Step();
    return rs.Int(0);
}

struct Figures {
    bench::Figures create;
    bench::Figures remove;
};

Figures Measure(const Layout& layout) {
    bench::Installation installation;
    Generate(layout);

    // The examinees of a new exam, as the creation screen hands them over.
    std::vector<Participant> people;
    for (int i = 0; i < layout.examSize; ++i) {
        // k = i × 97 mod rows spreads the new exam's examinees over the whole table; 97 shares no
        // factor with 1,000, 10,000 or 100,000, so the examSize values of k are distinct and the
        // duplicate check skips nobody. With 1,000 rows they are 0, 97, 194, … 873.
        const int k = (i * 97) % layout.rows;
        people.push_back({PersonName(k), kDepartment, kJob, k + 1});
    }
    int created = 0;
    QString name;
    Figures figures;
    figures.create = bench::MedianAlternating(
        bench::Rounds(kRuns),
        [&] {
            CADOConn conn;
            conn.Connect(kPersonnelDb);
            // A failure on either side exits the process at once, so no figures come out of a
            // failed creation.
            if (!SaveNewExam(conn, Form(name), people).Saved()) {
                std::exit(1);
            }
        },
        [&] {
            if (RawCreate(name, people) < 0) {
                std::exit(1);
            }
        },
        [&] {
            // The tables keep their size from run to run.
            if (!name.isEmpty()) {
                DropExam(name);
            }
            name = QStringLiteral("新考试%1").arg(++created);
        });
    // Dropping the last created exam leaves only generated rows in JoinExam and ExamArrange before
    // the deletions are timed.
    DropExam(name);

    // target starts at 0 and the third lambda increments it, stepping through the target exams'
    // 考试号 values.
    qint64 target = 0;
    figures.remove = bench::MedianAlternating(
        bench::Rounds(kRuns),
        [&] {
            CADOConn conn;
            conn.Connect(kPersonnelDb);
            if (!DeleteExamRows(conn, target)) {
                std::exit(1);
            }
        },
        [&] { RawDelete(target); }, [&] { ++target; });

    // Both ways leave the numbers 1 … n.
    for (const char* table : {"JoinExam", "ExamScore", "ExamArrange"}) {
        const QString t = QString::fromLatin1(table);
        // A count equal to max(编号), together with a count equal to the distinct count, means
        // positive 编号 values are exactly 1 … n: 1, 2, 4 fails the first test and 1, 3, 3 the
        // second.
        if (CountOf(QStringLiteral("select count(*) from %1").arg(t)) !=
                CountOf(QStringLiteral("select max(编号) from %1").arg(t)) ||
            CountOf(QStringLiteral("select count(distinct 编号) from %1").arg(t)) !=
                CountOf(QStringLiteral("select count(*) from %1").arg(t))) {
            std::fprintf(stderr, "%s is not numbered 1 … n\n", table);
            std::exit(1);
        }
    }
    return figures;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::printf(
        "medians of %d runs each, Kelvo and the raw engine in turn; the creation's limit writes "
        "each participant once and checks only the new rows for duplicates, where Kelvo also "
        "looks over the whole participant table, as it must after every creation\n",
        bench::Rounds(kRuns));
    std::vector<std::pair<Layout, Figures>> table;
    for (const int rows : bench::Sizes({1000, 10000, 100000})) {
        Layout layout;
        layout.rows = rows;
        // Worked: 100,000 rows give exams of 1,000 rows, 14 targets and 100 background exams;
        // 1,000 rows give exams of 10, 14 targets and the minimum of 10 background exams.
        layout.examSize = rows / 100;
        layout.targets = 2 * kRuns;
        layout.background = std::max(10, rows / 1000);
        table.push_back({layout, Measure(layout)});
    }
    bench::PrintHeader("creating an exam (the exam holds one in a hundred rows)",
                       "rows of each table");
    for (const auto& [layout, figures] : table) {
        bench::PrintRow("save the arrangement and its participants", layout.rows, figures.create);
    }
    bench::PrintHeader("deleting an exam, its participants and results, renumbering all",
                       "rows of each table");
    for (const auto& [layout, figures] : table) {
        bench::PrintRow("delete and renumber three tables", layout.rows, figures.remove);
    }
    return 0;
}
