/*
 * Builds and stores the paper rows of the question bank. Rule entries become one rule string and
 * question count per type, and MakePaperGroup turns these into one type's four columns. A PaperRow
 * holds three groups, and SealFieldsOf picks the texts its seal covers. AppendPaperRow writes a
 * section or paper row together with its seal. AppendMultiSubjectSummary then sums a multi-subject
 * paper's sections into one exampaper row, using SharedPoints for each points column.
 */
#include "papers/paper_rows.h"

#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"

// Skips entries without pairs and ends each remaining entry with a semicolon; object 职工 with pairs
// (中等,3) and (简单,5) gives "职工:中等=3,简单=5;".
QString BuildRuleString(const std::vector<RuleEntry>& entries) {
    QString rule;
    for (const RuleEntry& entry : entries) {
        QStringList pairs;
        for (const RulePair& pair : entry.pairs) {
            pairs << pair.difficulty + QLatin1Char('=') + QString::number(pair.count);
        }
        if (!pairs.isEmpty()) {
            rule +=
                entry.object + QLatin1Char(':') + pairs.join(QLatin1Char(',')) + QLatin1Char(';');
        }
    }
    return rule;
}

// Counts every pair, so it matches the questions named in BuildRuleString's output.
int RuleQuestionCount(const std::vector<RuleEntry>& entries) {
    int count = 0;
    for (const RuleEntry& entry : entries) {
        for (const RulePair& pair : entry.pairs) {
            count += pair.count;
        }
    }
    return count;
}

// Always one decimal: 2 gives "2.0" and 2.5 gives "2.5".
QString PointsText(double points) {
    return QString::asprintf("%.1lf", points);
}

QString PaperTimeText(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// An empty rule returns the default group, with empty points and zero count and total, whatever
// points was passed.
PaperGroup MakePaperGroup(const std::vector<RuleEntry>& entries, double points) {
    PaperGroup group;
    group.rule = BuildRuleString(entries);
    if (group.rule.isEmpty()) {
        return group;
    }
    group.points = PointsText(points);
    group.count = RuleQuestionCount(entries);
    // The composer multiplies the points as shown (one decimal).
    group.total = PointsText(group.points.toDouble() * group.count).toDouble();
    return group;
}

// Sums the three already rounded totals, then formats the sum with one decimal.
QString PaperRow::FullScoreText() const {
    return PointsText(single.total + judge.total + multi.total);
}

// The seal covers the texts as stored, with 总题数 and 满分 produced by the same functions
// AppendPaperRow writes them with; the per-type counts and totals are not among the fields.
PaperSealFields SealFieldsOf(const PaperRow& row) {
    PaperSealFields fields;
    fields.name = row.name;
    fields.mode = row.mode;
    fields.singleRule = row.single.rule;
    fields.singlePoints = row.single.points;
    fields.judgeRule = row.judge.rule;
    fields.judgePoints = row.judge.points;
    fields.multiRule = row.multi.rule;
    fields.multiPoints = row.multi.points;
    fields.subject = row.subject;
    fields.totalCount = row.TotalCountText();
    fields.fullScore = row.FullScoreText();
    fields.createdAt = row.createdAt;
    return fields;
}

namespace {

// Limits the table names that AppendPaperRow splices into its statement.
bool IsPaperTable(const QString& table) {
    return table == kPaperTable || table == kSectionTable;
}

const QString kInsertColumns = QStringLiteral(
    "(编号, 名称, 科目, 科目选项, 单选题, 单选分值, 判断题, 判断分值, 多选题, 多选分值, "
    "单选题数, 判断题数, 多选题数, 单选总分, 判断总分, 多选总分, 总题数, 满分, 创建时间, 备注) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

}  // namespace

// Any other table name is rejected before it reaches the statement text.
int AppendPaperRow(CADOConn& questions, const QString& table, const PaperRow& row) {
    if (!IsPaperTable(table)) {
        return -1;
    }
    const int number = NextPositionNumber(questions, table);
    const PaperSealFields fields = SealFieldsOf(row);
    // The twenty values follow kInsertColumns in order; the seal is the last one and goes into 备注.
    const qint64 id =
        questions.Insert(QStringLiteral("insert into %1 ").arg(table) + kInsertColumns,
                         {number,           row.name,          row.subject,
                          row.mode,         row.single.rule,   row.single.points,
                          row.judge.rule,   row.judge.points,  row.multi.rule,
                          row.multi.points, row.single.count,  row.judge.count,
                          row.multi.count,  row.single.total,  row.judge.total,
                          row.multi.total,  fields.totalCount, fields.fullScore,
                          row.createdAt,    PaperSeal(fields)});
    return id < 0 ? -1 : number;
}

QString SharedPoints(CADOConn& questions, const QString& name, const QString& column) {
    // Only the three points columns are accepted, since the name is spliced into the query text.
    if (column != QStringLiteral("单选分值") && column != QStringLiteral("判断分值") &&
        column != QStringLiteral("多选分值")) {
        return {};
    }
    // Distinct values over the sections of this name, with nulls and empty texts left out.
    const CRecordset rs = questions.Query(
        QStringLiteral("select distinct %1 as v from testpaper where 名称=? and %1 is not null "
                       "and %1<>'' order by v")
            .arg(column),
        {name});
    const int count = rs.GetRecordCount();
    // Sections with "2.0" and "2.0" give one row, "2.0"; sections with "2.0" and "1.5" give two
    // rows, a notice and empty text.
    if (count == 1) {
        return rs.GetString(QStringLiteral("v"));
    }
    if (count > 1) {
        Seam().Notice(column + QStringLiteral("不统一！"), kNoticeTitle);
    }
    return {};
}

int AppendMultiSubjectSummary(CADOConn& questions, const QString& name, const QString& createdAt) {
    const CRecordset sums = questions.Query(
        QStringLiteral("select count(*) as n, sum(单选题数) as sc, sum(单选总分) as st, "
                       "sum(判断题数) as jc, sum(判断总分) as jt, sum(多选题数) as mc, "
                       "sum(多选总分) as mt, sum(总题数) as tc, sum(满分) as fs "
                       "from testpaper where 名称=?"),
        {name});
    const int sections = static_cast<int>(sums.GetInt(QStringLiteral("n")));
    // Fails when the query did not open or no section exists under the name.
    if (!sums.IsOpen() || sections == 0) {
        return -1;
    }
    // Empty when the type has no question; 3 sections and 12 single-choice questions give
    // "单选题包含3个科目,12个题目".
    auto typeText = [sections](const char* type, qint64 count) {
        return count == 0
                   ? QString()
                   : QString::fromUtf8(type) + QString::asprintf("包含%d个科目,%d个题目", sections,
                                                                 static_cast<int>(count));
    };
    const qint64 singleCount = sums.GetInt(QStringLiteral("sc"));
    const qint64 judgeCount = sums.GetInt(QStringLiteral("jc"));
    const qint64 multiCount = sums.GetInt(QStringLiteral("mc"));
    // Each points text is empty when its sections disagree or none of them sets it.
    const QString singlePoints = SharedPoints(questions, name, QStringLiteral("单选分值"));
    const QString judgePoints = SharedPoints(questions, name, QStringLiteral("判断分值"));
    const QString multiPoints = SharedPoints(questions, name, QStringLiteral("多选分值"));

    const int number = NextPositionNumber(questions, kPaperTable);
    // No 备注 column is written, so the summary carries no seal; 满分 is stored as one-decimal text,
    // while the three totals go in as numbers.
    const qint64 id = questions.Insert(
        QStringLiteral("insert into exampaper (编号, 名称, 科目, 科目选项, 单选题, 单选分值, "
                       "判断题, 判断分值, 多选题, 多选分值, 单选题数, 判断题数, 多选题数, "
                       "单选总分, 判断总分, 多选总分, 总题数, 满分, 创建时间) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {number, name, kVariousSubjects, kModeMultiSubject, typeText("单选题", singleCount),
         singlePoints, typeText("判断题", judgeCount), judgePoints, typeText("多选题", multiCount),
         multiPoints, singleCount, judgeCount, multiCount, sums.GetDouble(QStringLiteral("st")),
         sums.GetDouble(QStringLiteral("jt")), sums.GetDouble(QStringLiteral("mt")),
         sums.GetInt(QStringLiteral("tc")),
         QString::asprintf("%.1f", sums.GetDouble(QStringLiteral("fs"))), createdAt});
    return id < 0 ? -1 : number;
}
