// Entering an exam whose paper draws 190 questions: from a bank of 100,000
// questions, and from a bank that holds only the rows the paper can match
// (about 10,000). The cost follows the matching rows, not the bank. Each is
// shown beside the raw engine doing the same reads and writes.

#include <QCoreApplication>
#include <unordered_map>

#include "bench_support.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "records/drawing.h"
#include "records/exam_rows.h"
#include "records/exam_sheet.h"
#include "records/paper_rows.h"
#include "taking/entry.h"

namespace {

const QString kSubject = QStringLiteral("安全");
const QString kTypes[3] = {kSingleChoice, kTrueFalse, kMultipleChoice};
const QString kObjects[4] = {QStringLiteral("职工"), QStringLiteral("学生"),
                             QStringLiteral("管理人员"), QStringLiteral("新员工")};
const QString kLevels[3] = {QStringLiteral("简单"), QStringLiteral("中等"), QStringLiteral("困难")};
const QString kName = QStringLiteral("考生");
const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");

// The paper: 100 single choice, 50 true/false, 40 multiple choice.
struct Pair {
    int type;
    int object;
    int level;
    int count;
};
const Pair kPaper[] = {{0, 0, 1, 30}, {0, 0, 0, 40}, {0, 1, 0, 30}, {1, 0, 0, 30},
                       {1, 1, 1, 20}, {2, 0, 2, 20}, {2, 2, 0, 20}};
constexpr int kPerPair = 1400;  // matching rows of each pair: 9,800 in all

bool IsPaperCombo(int type, int object, int level) {
    for (const Pair& p : kPaper) {
        if (p.type == type && p.object == object && p.level == level) {
            return true;
        }
    }
    return false;
}

// The paper's combinations with kPerPair rows each, and with `others` more
// rows of other subjects and combinations interleaved through the table.
void GenerateBank(int others) {
    CADOConn conn;
    conn.Connect(kQuestionsDb);
    CTransaction transaction(conn);
    const QString sql = QStringLiteral(
        "insert into question (编号, 科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const char* const answers[3] = {"C", "A", "ABD"};
    const int paperRows = kPerPair * static_cast<int>(std::size(kPaper));
    const int total = paperRows + others;
    int paperDone = 0;
    int otherDone = 0;
    for (int i = 0; i < total; ++i) {
        // Spread the paper's rows evenly among the others.
        const bool paperRow = otherDone >= others ||
                              (paperDone < paperRows && static_cast<qint64>(paperDone) * total <=
                                                            static_cast<qint64>(i) * paperRows);
        int type, object, level;
        QString subject = kSubject;
        if (paperRow) {
            const Pair& p = kPaper[paperDone % std::size(kPaper)];
            type = p.type;
            object = p.object;
            level = p.level;
            ++paperDone;
        } else {
            const int k = otherDone++;
            type = k % 3;
            object = (k / 3) % 4;
            level = (k / 12) % 3;
            if (IsPaperCombo(type, object, level) || k % 2) {
                subject = QStringLiteral("消防");
            }
        }
        conn.Execute(
            sql,
            {i + 1, subject, kTypes[type],
             QStringLiteral("第%1题：下列关于安全生产的说法中，哪一项是正确的？").arg(i + 1),
             QString::fromLatin1(answers[type]), QStringLiteral("选项甲"), QStringLiteral("选项乙"),
             QStringLiteral("选项丙"), QStringLiteral("选项丁"), kLevels[level], kObjects[object]});
    }
    PaperRow paper;
    paper.name = QStringLiteral("大型试卷");
    paper.mode = kModeSingleSubject;
    paper.subject = kSubject;
    std::vector<RuleEntry> entries[3];
    for (const Pair& p : kPaper) {
        std::vector<RuleEntry>& list = entries[p.type];
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const RuleEntry& e) { return e.object == kObjects[p.object]; });
        if (it == list.end()) {
            list.push_back({kObjects[p.object], {}});
            it = list.end() - 1;
        }
        it->pairs.push_back({kLevels[p.level], p.count});
    }
    paper.single = MakePaperGroup(entries[0], 1.0);
    paper.judge = MakePaperGroup(entries[1], 1.0);
    paper.multi = MakePaperGroup(entries[2], 2.0);
    paper.createdAt = QStringLiteral("2030/04/28 09:15:00");
    AppendPaperRow(conn, kPaperTable, paper);
    if (!transaction.Commit()) {
        std::fprintf(stderr, "bank not written: %s\n", qPrintable(conn.LastError()));
        std::exit(1);
    }
}

qint64 GenerateExam() {
    CADOConn conn;
    conn.Connect(kPersonnelDb);
    return CreateExamRows(
        conn,
        {QStringLiteral("大考"), QStringLiteral("大型试卷"), QStringLiteral("2030/04/01 08:00"),
         QStringLiteral("2030/12/31 18:00"), QStringLiteral("120"), QStringLiteral("60")},
        {{kName, kDepartment, kJob, 1}});
}

const QString kBankColumns = QStringLiteral("科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象, 图片");

// Entering on the raw engine: the same statements, checks and writes.
int RawEnter(qint64 examNo) {
    QString paperName;
    {
        bench::RawDb personnel(kPersonnelDb);
        bench::Stmt any(personnel.Handle(), QStringLiteral("select count(*) from ExamArrange"));
        any.Step();
        bench::Stmt exam(personnel.Handle(),
                         QStringLiteral("select 试卷名称, 考试时限, 合格分数 from ExamArrange "
                                        "where 考试名称=? order by 考试号"));
        exam.Bind(1, QStringLiteral("大考"));
        while (exam.Step()) {
            paperName = exam.Text(0);
        }
        bench::Stmt who(personnel.Handle(),
                        QStringLiteral("select ID, 编号 from JoinExam where 姓名=? and 部门=? and "
                                       "职务=? and 考试号=%1 order by ID limit 1")
                            .arg(examNo));
        who.Bind(1, kName).Bind(2, kDepartment).Bind(3, kJob).Step();
    }
    bench::RawDb bank(kQuestionsDb);
    QString rules[3];
    double points[3];
    {
        bench::Stmt paper(bank.Handle(),
                          QStringLiteral("select * from exampaper where 名称=? order by rowid"));
        paper.Bind(1, paperName).Step();
        // Columns: 编号 名称 科目 科目选项 单选题 单选分值 判断题 判断分值 多选题 多选分值
        // … 总题数 (16) 满分 (17) 创建时间 (18) 备注 (19).
        PaperSealFields f{paper.Text(1), paper.Text(3),  paper.Text(4),  paper.Text(5),
                          paper.Text(6), paper.Text(7),  paper.Text(8),  paper.Text(9),
                          paper.Text(2), paper.Text(16), paper.Text(17), paper.Text(18)};
        if (PaperSeal(f) != paper.Text(19)) {
            return -1;
        }
        for (int t = 0; t < 3; ++t) {
            rules[t] = paper.Text(4 + 2 * t);
            points[t] = paper.Text(5 + 2 * t).toDouble();
        }
    }
    bench::RawDb exam(kExamDb);
    exam.Exec(QStringLiteral("begin immediate; delete from interim; delete from question; commit"));
    bench::Stmt insert(exam.Handle(),
                       QStringLiteral("insert into interim (") + kBankColumns +
                           QStringLiteral(", 分值) values (?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QString where = QStringLiteral("题型=? and 对象=? and 难度=? and 科目=?");
    for (int t = 0; t < 3; ++t) {
        for (const RuleEntry& entry : ParseRuleString(rules[t]).entries) {
            for (const RulePair& pair : entry.pairs) {
                bench::Stmt count(bank.Handle(),
                                  QStringLiteral("select count(*) from question where ") + where);
                count.Bind(1, kTypes[t])
                    .Bind(2, entry.object)
                    .Bind(3, pair.difficulty)
                    .Bind(4, kSubject);
                count.Step();
                if (count.Int(0) < pair.count) {
                    return -1;
                }
            }
            exam.Exec(QStringLiteral("begin immediate"));
            for (const RulePair& pair : entry.pairs) {
                bench::Stmt ids(bank.Handle(), QStringLiteral("select ID from question where ") +
                                                   where + QStringLiteral(" order by ID"));
                ids.Bind(1, kTypes[t])
                    .Bind(2, entry.object)
                    .Bind(3, pair.difficulty)
                    .Bind(4, kSubject);
                std::vector<qint64> all;
                while (ids.Step()) {
                    all.push_back(ids.Int(0));
                }
                QStringList chosen;
                std::vector<qint64> order;
                for (int p : RandomDistinctIndices(static_cast<int>(all.size()), pair.count)) {
                    chosen << QString::number(all[p]);
                    order.push_back(all[p]);
                }
                bench::Stmt rows(bank.Handle(), QStringLiteral("select ID, ") + kBankColumns +
                                                    QStringLiteral(" from question where ID in (") +
                                                    chosen.join(QLatin1Char(',')) +
                                                    QLatin1Char(')'));
                std::unordered_map<qint64, QVariantList> byId;
                while (rows.Step()) {
                    QVariantList values;
                    for (int c = 1; c <= 11; ++c) {
                        values << rows.Value(c);
                    }
                    byId.emplace(rows.Int(0), values);
                }
                for (qint64 id : order) {
                    const QVariantList& values = byId.at(id);
                    for (int c = 0; c < 11; ++c) {
                        insert.Bind(c + 1, values[c]);
                    }
                    insert.Bind(12, points[t]);
                    insert.Run();
                }
            }
            exam.Exec(QStringLiteral("commit"));
        }
    }
    // The build: grouped by type, shuffled, coded, sealed, numbered.
    exam.Exec(QStringLiteral("begin immediate"));
    bench::Stmt add(
        exam.Handle(),
        QStringLiteral("insert into question (科目, 题型, 题干, A, B, C, D, 难度, 对象, "
                       "分值, 图片, 编码号, 备注) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    int built = 0;
    for (const QString& type : kTypes) {
        bench::Stmt rows(
            exam.Handle(),
            QStringLiteral("select 科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象, 图片, "
                           "分值 from interim where 题型=? order by rowid"));
        rows.Bind(1, type);
        std::vector<QVariantList> all;
        while (rows.Step()) {
            QVariantList values;
            for (int c = 0; c < 12; ++c) {
                values << rows.Value(c);
            }
            all.push_back(values);
        }
        for (int p : RandomPermutation(static_cast<int>(all.size()))) {
            const QVariantList& r = all[p];
            const QString code = EncodeAnswer(r[3].toString());
            const int columns[11] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 11, 10};
            for (int c = 0; c < 11; ++c) {
                add.Bind(c + 1, r[columns[c]]);
            }
            add.Bind(12, code).Bind(13, QuestionSeal(r[11].toDouble(), code));
            add.Run();
            ++built;
        }
    }
    exam.Exec(QStringLiteral(
        "update question set 编号=(select count(*) from question q where q.rowid<=question.rowid); "
        "delete from interim; commit"));
    return built;
}

struct Figures {
    double kelvo = 0;
    double raw = 0;
    double kelvoOpen = 0;
    double rawOpen = 0;
    int questions = 0;
};

Figures Measure(int otherRows) {
    bench::Installation installation;
    GenerateBank(otherRows);
    const qint64 examNo = GenerateExam();
    Figures figures;
    figures.kelvo = bench::BestMs(15, [&] {
        ExamTicket ticket;
        if (EnterExam(examNo, QStringLiteral("大考"), kName, kDepartment, kJob, &ticket) !=
            EnterResult::Entered) {
            std::exit(1);
        }
    });
    {
        CADOConn exam;
        exam.Connect(kExamDb);
        figures.questions = CountExamQuestions(exam).value_or(TypeCounts()).Total();
    }
    int rawQuestions = 0;
    figures.raw = bench::BestMs(15, [&] { rawQuestions = RawEnter(examNo); });
    if (rawQuestions != figures.questions) {
        std::fprintf(stderr, "raw built %d questions, Kelvo %d\n", rawQuestions, figures.questions);
        std::exit(1);
    }
    // Entering opens personnel.mdb, questions.mdb and exam.mdb once each.
    figures.kelvoOpen = bench::BestMs(15, [] {
        for (const QString& file : {kPersonnelDb, kQuestionsDb, kExamDb}) {
            CADOConn conn;
            conn.Connect(file);
        }
    });
    figures.rawOpen = bench::BestMs(15, [] {
        for (const QString& file : {kPersonnelDb, kQuestionsDb, kExamDb}) {
            bench::RawDb db(file);
        }
    });
    return figures;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int paperRows = kPerPair * static_cast<int>(std::size(kPaper));
    const Figures large = Measure(100000 - paperRows);
    const Figures small = Measure(0);
    bench::PrintHeader("entering an exam: 190 questions drawn and built");
    bench::PrintRow("opening and keying the three files", large.kelvoOpen, large.rawOpen);
    bench::PrintRow("bank of 100,000 questions", large.kelvo, large.raw);
    const QString smallLabel = QStringLiteral("bank of only the %1 matching rows").arg(paperRows);
    bench::PrintRow(qPrintable(smallLabel), small.kelvo, small.raw);
    std::printf("questions in the exam: %d\n", large.questions);
    return 0;
}
