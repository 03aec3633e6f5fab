// Entering an exam whose paper draws 190 questions against its physical
// limit, from banks of 2,000, 20,000 and 200,000 questions of which the same
// 1,750 match the paper: the cost must follow the matching rows, not the bank.

#include <QCoreApplication>
#include <QDateTime>
#include <unordered_map>

#include "bench_support.h"
#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "records/drawing.h"
#include "records/exam_questions.h"
#include "records/exam_rows.h"
#include "records/paper_rows.h"
#include "taking/entry.h"

namespace {

// Only rows of this subject can be drawn; the generator moves every row that must not match to
// another subject.
const QString kSubject = QStringLiteral("安全");
// The order here fixes the type index used throughout: 0 single choice, 1 true/false, 2 multiple
// choice, matching the answers array and the three paper groups.
const QString kTypes[3] = {kSingleChoice, kTrueFalse, kMultipleChoice};
const QString kObjects[4] = {QStringLiteral("职工"), QStringLiteral("学生"),
                             QStringLiteral("管理人员"), QStringLiteral("新员工")};
const QString kLevels[3] = {QStringLiteral("简单"), QStringLiteral("中等"), QStringLiteral("困难")};
const QString kName = QStringLiteral("考生");
const QString kDepartment = QStringLiteral("教务处");
const QString kJob = QStringLiteral("科员");
// Inside the exam's window.
const QDateTime kNow(QDate(2030, 5, 1), QTime(10, 0));

// The paper: 100 single choice, 50 true/false, 40 multiple choice.
struct Pair {
    // Each of the first three fields indexes kTypes, kObjects and kLevels; count is how many
    // questions the paper draws for that combination.
    int type;
    int object;
    int level;
    int count;
};
// The counts add up to 30 + 40 + 30 = 100 single-choice, 30 + 20 = 50 true/false and 20 + 20 = 40
// multiple-choice questions, 190 in all.
const Pair kPaper[] = {{0, 0, 1, 30}, {0, 0, 0, 40}, {0, 1, 0, 30}, {1, 0, 0, 30},
                       {1, 1, 1, 20}, {2, 0, 2, 20}, {2, 2, 0, 20}};
// With 7 pairs of 250 rows each, 1,750 rows match.
constexpr int kPerPair = 250;  // matching rows of each pair: 1,750 in all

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
    // paperRows is 7 × 250 = 1,750 at every size; the bank total grows only through `others`.
    const int paperRows = kPerPair * static_cast<int>(std::size(kPaper));
    const int total = paperRows + others;
    int paperDone = 0;
    int otherDone = 0;
    // Row i is a paper row while paperDone × total ≤ i × paperRows. For total 2,000 with 250
    // others: i = 0 gives 0 ≤ 0, a paper row; i = 1 gives 2,000 ≤ 1,750, an other row; i = 2 gives
    // 2,000 ≤ 3,500, a paper row again. Once all the others are written, the remaining rows are
    // all paper rows.
    for (int i = 0; i < total; ++i) {
        // Spread the paper's rows evenly among the others.
        const bool paperRow = otherDone >= others ||
                              (paperDone < paperRows && static_cast<qint64>(paperDone) * total <=
                                                            static_cast<qint64>(i) * paperRows);
        int type, object, level;
        QString subject = kSubject;
        if (paperRow) {
            // Cycling through the pairs with paperDone % 7 gives each pair exactly 1,750 / 7 = 250
            // rows.
            const Pair& p = kPaper[paperDone % std::size(kPaper)];
            type = p.type;
            object = p.object;
            level = p.level;
            ++paperDone;
        } else {
            const int k = otherDone++;
            // Type changes fastest, object every 3 rows and level every 12, so each run of 36
            // other rows covers every combination.
            type = k % 3;
            object = (k / 3) % 4;
            level = (k / 12) % 3;
            // A paper combination, or any odd k, moves to the other subject. So no other row ever
            // matches a pair's query, and each pair keeps exactly 250 matches whatever the bank
            // size.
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
    // Entries are grouped per type and per object. A new object starts an entry, and each pair's
    // level and count are appended to its object's entry.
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
    // Each single-choice and true/false question is worth 1 point and each multiple-choice
    // question 2.
    paper.single = MakePaperGroup(entries[0], 1.0);
    paper.judge = MakePaperGroup(entries[1], 1.0);
    paper.multi = MakePaperGroup(entries[2], 2.0);
    paper.createdAt = QStringLiteral("2030/04/28 09:15:00");
    // The paper row is written in the same transaction as the bank, so it is committed, or lost,
    // together with the bank.
    AppendPaperRow(conn, kPaperTable, paper);
    if (!transaction.Commit()) {
        std::fprintf(stderr, "bank not written: %s\n", qPrintable(conn.LastError()));
        std::exit(1);
    }
}

qint64 GenerateExam() {
    CADOConn conn;
    conn.Connect(kPersonnelDb);
    // One exam with one participant, the same examinee the entry calls use; the returned exam
    // number is what both sides enter.
    return CreateExamRows(
        conn,
        {QStringLiteral("大考"), QStringLiteral("大型试卷"), QStringLiteral("2030/04/01 08:00"),
         QStringLiteral("2030/12/31 18:00"), QStringLiteral("120"), QStringLiteral("60")},
        {{kName, kDepartment, kJob, 1}});
}

const QString kBankColumns = QStringLiteral("科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象, 图片");

// The physical limit of entering: the arrangement and participant row read
// and their seals checked, the paper row read and its seal checked, then in
// one transaction on exam.mdb the two work tables emptied, the matching ids
// of each pair read, the drawn rows read by id and written to the question
// table with their answer codes and seals, numbered as they are written.
int LimitEnter(qint64 examNo) {
    // The hasher is static, so it is constructed once and reused across rounds.
    static bench::SealHasher hasher;
    QString paperName;
    {
        bench::RawDb personnel(kPersonnelDb);
        bench::Stmt exam(personnel,
                         QStringLiteral("select 考试名称, 开始时间, 结束时间, 时效, 备注, 试卷名称 "
                                        "from ExamArrange where 考试号=?"));
        exam.Bind(1, examNo).Step();
        // The arrangement seal covers the name, the start, the end and 时效, concatenated; 备注 holds
        // the stored seal.
        if (!hasher.Matches(exam.Text(0) + exam.Text(1) + exam.Text(2) + exam.Text(3), exam.Raw(4),
                            exam.Bytes(4))) {
            return -1;
        }
        paperName = exam.Text(5);
        bench::Stmt who(personnel,
                        QStringLiteral("select 姓名, 考试号, 数字码, 辅助码, 备注 from JoinExam "
                                       "where 姓名=? and 部门=? and 职务=? and 考试号=? limit 1"));
        who.Bind(1, kName).Bind(2, kDepartment).Bind(3, kJob).Bind(4, examNo).Step();
        // The participant seal covers the name, the exam number and 数字码 as decimal text.
        if (!hasher.Matches(who.Text(0) + QString::number(who.Int(1)) + QString::number(who.Int(2)),
                            who.Raw(4), who.Bytes(4))) {
            return -1;
        }
    }
    bench::RawDb bank(kQuestionsDb);
    QString rules[3];
    double points[3];
    {
        bench::Stmt paper(bank,
                          QStringLiteral("select 名称, 科目选项, 单选题, 单选分值, 判断题, "
                                         "判断分值, 多选题, 多选分值, 科目, 总题数, 满分, "
                                         "创建时间, 备注 from exampaper where 名称=?"));
        paper.Bind(1, paperName).Step();
        QString sealed;
        // The first 12 columns are concatenated and checked against the 13th, 备注.
        for (int c = 0; c < 12; ++c) {
            sealed += paper.Text(c);
        }
        if (!hasher.Matches(sealed, paper.Raw(12), paper.Bytes(12))) {
            return -1;
        }
        for (int t = 0; t < 3; ++t) {
            // The rules sit in columns 2, 4 and 6 and the points in 3, 5 and 7; for t = 1 that is
            // columns 4 and 5.
            rules[t] = paper.Text(2 + 2 * t);
            points[t] = paper.Text(3 + 2 * t).toDouble();
        }
    }
    bench::RawDb exam(kExamDb);
    // The transaction begins and both work tables are emptied in one Exec, before any question is
    // written.
    exam.Exec(QStringLiteral("begin immediate; delete from interim; delete from question"));
    bench::Stmt add(
        exam,
        QStringLiteral("insert into question (编号, 科目, 题型, 题干, A, B, C, D, 难度, "
                       "对象, 分值, 图片, 编码号, 备注) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // Prepared once and bound again for every pair; the Reset after each pair's ids are drained
    // allows the next binding.
    bench::Stmt ids(bank, QStringLiteral("select ID from question where 题型=? and "
                                                  "对象=? and 难度=? and 科目=?"));
    int built = 0;
    for (int t = 0; t < 3; ++t) {
        std::vector<qint64> drawn;
        for (const RuleEntry& entry : ParseRuleString(rules[t]).entries) {
            for (const RulePair& pair : entry.pairs) {
                ids.Bind(1, kTypes[t]).Bind(2, entry.object).Bind(3, pair.difficulty);
                ids.Bind(4, kSubject);
                std::vector<qint64> all;
                while (ids.Step()) {
                    all.push_back(ids.Int(0));
                }
                ids.Reset();
                // A pair with fewer matching rows than it asks for returns -1, which main reports
                // as a count that does not match.
                if (static_cast<int>(all.size()) < pair.count) {
                    return -1;
                }
                for (int p : RandomDistinctIndices(static_cast<int>(all.size()), pair.count)) {
                    drawn.push_back(all[p]);
                }
            }
        }
        // The drawn rows of the type in a random order.
        QStringList idTexts;
        for (int p : RandomPermutation(static_cast<int>(drawn.size()))) {
            idTexts << QString::number(drawn[p]);
        }
        bench::Stmt rows(bank,
                         QStringLiteral("select 科目, 题型, 题干, 答案, A, B, C, D, "
                                        "难度, 对象, 图片 from question where ID in (") +
                             idTexts.join(QLatin1Char(',')) + QLatin1Char(')'));
        while (rows.Step()) {
            const QString code = EncodeAnswer(rows.Text(3));
            add.Bind(1, ++built);
            // Column 3, the answer, is skipped here: it goes in as the encoded code in slot 13.
            // Column 10, the picture, goes to slot 12.
            const int columns[9] = {0, 1, 2, 4, 5, 6, 7, 8, 9};
            for (int c = 0; c < 9; ++c) {
                add.Bind(c + 2, rows.Value(columns[c]));
            }
            add.Bind(11, points[t]).Bind(12, rows.Value(10)).Bind(13, code);
            // The question's seal is computed over its points as plain number text followed by its
            // answer code.
            add.Bind(14, QString::fromLatin1(hasher.Hex(PlainNumberText(points[t]) + code)));
            add.Run();
        }
    }
    exam.Exec(QStringLiteral("commit"));
    return built;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int paperRows = kPerPair * static_cast<int>(std::size(kPaper));
    bench::PrintHeader(
        "entering an exam: 190 questions drawn and built (matching rows stay at 1,750)",
        "questions in the bank");
    for (const int total : bench::Sizes({2000, 20000, 200000})) {
        bench::Installation installation;
        // For 2,000 rows this leaves 250 other rows; for 200,000 it leaves 198,250.
        GenerateBank(total - paperRows);
        const qint64 examNo = GenerateExam();
        int questions = 0;
        int limitQuestions = 0;
        const bench::Figures figures = bench::MedianAlternating(
            bench::Rounds(total >= 200000 ? 9 : 15),
            [&] {
                ExamTicket ticket;
                if (EnterExam(examNo, QStringLiteral("大考"), kName, kDepartment, kJob, kNow,
                              &ticket) != EnterResult::Entered) {
                    std::exit(1);
                }
                CADOConn exam;
                exam.Connect(kExamDb);
                // A failed count reads as 0 questions, which then fails the comparison with the
                // limit below.
                questions = CountExamQuestions(exam).value_or(TypeCounts()).Total();
            },
            [&] { limitQuestions = LimitEnter(examNo); },
            // Every run of either side starts from an empty exam.mdb: what one
            // side leaves behind (Kelvo's resume ticket, the limit's
            // questions) must not turn the other's entry into a resumption.
            [] {
                CADOConn exam;
                if (!exam.Connect(kExamDb) || !ClearExamTables(exam)) {
                    std::fprintf(stderr, "exam.mdb not emptied\n");
                    std::exit(1);
                }
            });
        bench::PrintRow(qPrintable(QStringLiteral("%1 questions in the exam").arg(questions)),
                        total, figures);
        // Both sides must build the same number of questions, 190 when every pair has enough rows,
        // or the run stops.
        if (questions != limitQuestions) {
            std::fprintf(stderr, "the limit built %d questions\n", limitQuestions);
            return 1;
        }
    }
    return 0;
}
