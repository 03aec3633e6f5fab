/*
 * Builds the paper rows of questions.mdb and reads them back for drawing. MakePaperGroup turns
 * rule entries into the four columns of one question type. A PaperRow holds three such groups, and
 * AppendPaperRow writes it with PaperSeal, computed over SealFieldsOf, in 备注. A multi-subject
 * paper is written as testpaper sections first, then AppendMultiSubjectSummary adds an unsealed
 * exampaper row built from their sums. ReadPaperDrawJobs walks the exampaper rows of a name,
 * checks each mode and seal, and turns every sealed row or section into a DrawJob.
 */
#include "records/paper_rows.h"

#include <algorithm>

#include "data/adoconn.h"
#include "data/schema.h"

// For example, 3 gives "3.0" and 0.333 gives "0.3".
QString PointsText(double points) {
    return QString::asprintf("%.1lf", points);
}

PaperGroup MakePaperGroup(const std::vector<RuleEntry>& entries, double points) {
    PaperGroup group;
    group.rule = BuildRuleString(entries);
    // A rule string that comes out empty leaves the group at its defaults: empty points, count 0
    // and total 0.
    if (group.rule.isEmpty()) {
        return group;
    }
    group.points = PointsText(points);
    group.count = RuleQuestionCount(entries);
    // The composer multiplies the points as shown (one decimal).
    group.total = PointsText(group.points.toDouble() * group.count).toDouble();
    return group;
}

// The group totals are summed and then formatted, so 20.0, 10.0 and 30.0 give "60.0".
QString PaperRow::FullScoreText() const {
    return PointsText(single.total + judge.total + multi.total);
}

// The fields come from the same PaperRow values that AppendPaperRow binds, including 总题数 and 满分 as
// text, so the seal in 备注 covers what is stored.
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

// The table name is spliced into the SQL text, so only the two paper tables are accepted.
bool IsPaperTable(const QString& table) {
    return table == kPaperTable || table == kSectionTable;
}

// Twenty placeholders in column order, with 备注 last; the value list in AppendPaperRow must follow
// this order exactly.
const QString kInsertColumns = QStringLiteral(
    "(编号, 名称, 科目, 科目选项, 单选题, 单选分值, 判断题, 判断分值, 多选题, 多选分值, "
    "单选题数, 判断题数, 多选题数, 单选总分, 判断总分, 多选总分, 总题数, 满分, 创建时间, 备注) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

}  // namespace

int AppendPaperRow(CADOConn& questions, const QString& table, const PaperRow& row) {
    if (!IsPaperTable(table)) {
        return -1;
    }
    const int number = NextPositionNumber(questions, table);
    const PaperSealFields fields = SealFieldsOf(row);
    const qint64 id =
        questions.Insert(QStringLiteral("insert into %1 ").arg(table) + kInsertColumns,
                         {number,           row.name,          row.subject,
                          row.mode,         row.single.rule,   row.single.points,
                          row.judge.rule,   row.judge.points,  row.multi.rule,
                          row.multi.points, row.single.count,  row.judge.count,
                          row.multi.count,  row.single.total,  row.judge.total,
                          row.multi.total,  fields.totalCount, fields.fullScore,
                          row.createdAt,    PaperSeal(fields)});
    // The caller gets the 编号, not the row ID that Insert returned.
    return id < 0 ? -1 : number;
}

QStringList DistinctSectionPoints(CADOConn& questions, const QString& name, const QString& column) {
    // The column name is spliced into the SQL text, so only names found in kPointsColumns are
    // queried; any other name gives an empty list.
    if (std::find(kPointsColumns.begin(), kPointsColumns.end(), column) == kPointsColumns.end()) {
        return {};
    }
    // Nulls and empty texts are skipped, and duplicates collapse: sections holding "2.0", "2.0"
    // and "" give just "2.0".
    const CRecordset rs = questions.Query(
        QStringLiteral("select distinct %1 as v from testpaper where 名称=? and %1 is not null "
                       "and %1<>'' order by v")
            .arg(column),
        {name});
    QStringList values;
    for (int row = 0; row < rs.GetRecordCount(); ++row) {
        values << rs.At(row, 0).toString();
    }
    return values;
}

QString SharedPoints(CADOConn& questions, const QString& name, const QString& column,
                     QStringList* warnings) {
    const QStringList values = DistinctSectionPoints(questions, name, column);
    // For example, sections holding "2.0" and "2.5" for 单选分值 give empty text and the warning
    // "单选分值不统一！". A null `warnings` still gives the empty text, but no warning is recorded.
    if (values.size() == 1) {
        return values.front();
    }
    if (values.size() > 1 && warnings) {
        *warnings << column + QStringLiteral("不统一！");
    }
    return {};
}

int AppendMultiSubjectSummary(CADOConn& questions, const QString& name, const QString& createdAt,
                              QStringList* warnings) {
    // One aggregate row over every section of the name. 满分 is cast to double before summing, since
    // it is stored as text.
    const CRecordset sums = questions.Query(
        QStringLiteral("select count(*) as n, sum(单选题数) as sc, sum(单选总分) as st, "
                       "sum(判断题数) as jc, sum(判断总分) as jt, sum(多选题数) as mc, "
                       "sum(多选总分) as mt, sum(总题数) as tc, "
                       "sum(cast(满分 as double precision)) as fs "
                       "from testpaper where 名称=?"),
        {name});
    const int sections = static_cast<int>(sums.GetInt(QStringLiteral("n")));
    // A count of 0 means no testpaper rows carry this name, so there is nothing to sum.
    if (!sums.IsOpen() || sections == 0) {
        return -1;
    }
    // For example, 3 sections with 12 single-choice questions in all give kSingleChoice followed
    // by "包含3个科目,12个题目"; a type with no questions gives empty text.
    auto typeText = [sections](const QString& type, qint64 count) {
        return count == 0 ? QString()
                          : type + QString::asprintf("包含%d个科目,%d个题目", sections,
                                                     static_cast<int>(count));
    };
    const qint64 singleCount = sums.GetInt(QStringLiteral("sc"));
    const qint64 judgeCount = sums.GetInt(QStringLiteral("jc"));
    const qint64 multiCount = sums.GetInt(QStringLiteral("mc"));
    const QString singlePoints =
        SharedPoints(questions, name, QStringLiteral("单选分值"), warnings);
    const QString judgePoints = SharedPoints(questions, name, QStringLiteral("判断分值"), warnings);
    const QString multiPoints = SharedPoints(questions, name, QStringLiteral("多选分值"), warnings);

    // The summary row has no 备注 column in its insert, so it carries no seal.
    const int number = NextPositionNumber(questions, kPaperTable);
    const qint64 id = questions.Insert(
        QStringLiteral("insert into exampaper (编号, 名称, 科目, 科目选项, 单选题, 单选分值, "
                       "判断题, 判断分值, 多选题, 多选分值, 单选题数, 判断题数, 多选题数, "
                       "单选总分, 判断总分, 多选总分, 总题数, 满分, 创建时间) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {number, name, kVariousSubjects, kModeMultiSubject, typeText(kSingleChoice, singleCount),
         singlePoints, typeText(kTrueFalse, judgeCount), judgePoints,
         typeText(kMultipleChoice, multiCount), multiPoints, singleCount, judgeCount, multiCount,
         sums.GetDouble(QStringLiteral("st")), sums.GetDouble(QStringLiteral("jt")),
         sums.GetDouble(QStringLiteral("mt")), sums.GetInt(QStringLiteral("tc")),
         QString::asprintf("%.1f", sums.GetDouble(QStringLiteral("fs"))), createdAt});
    return id < 0 ? -1 : number;
}

// The seal is recomputed from the stored values and compared with 备注, so any edited sealed column,
// or an edited 备注, fails.
bool PaperSealHolds(const CRecordset& row) {
    return PaperSeal(PaperSealFieldsOf(row)) == row.GetString(QStringLiteral("备注"));
}

namespace {

// Index t pairs each rule column in kQuestionTypes with the points column at the same index in
// kPointsColumns. Points text that is not a number reads as 0.
DrawJob JobOf(const CRecordset& row, const QString& subject) {
    DrawJob job;
    job.subject = subject;
    for (int t = 0; t < 3; ++t) {
        job.rules[t] = row.GetString(kQuestionTypes[t]);
        job.points[t] = row.GetString(kPointsColumns[t]).toDouble();
    }
    return job;
}

}  // namespace

PaperDrawJobs ReadPaperDrawJobs(CADOConn& questions, const QString& paperName) {
    using Status = PaperDrawJobs::Status;
    PaperDrawJobs read;
    CRecordset headers = questions.Query(
        QStringLiteral("select * from exampaper where 名称=? order by rowid"), {paperName});
    // Status stays Failed when the exampaper query could not be opened.
    if (!headers.IsOpen()) {
        return read;
    }
    read.status = Status::Ok;
    if (headers.GetRecordCount() == 0) {
        read.status = Status::Missing;
        return read;
    }
    // Clearing the jobs means a non-Ok result never carries a partial list to draw from.
    auto fail = [&read](Status status) {
        read.status = status;
        read.jobs.clear();
        return read;
    };
    for (headers.MoveFirst(); !headers.IsEOF(); headers.MoveNext()) {
        // 创建时间 is overwritten on each row, so the last exampaper row's value is kept.
        read.createdAt = headers.GetString(QStringLiteral("创建时间"));
        const QString mode = headers.GetString(QStringLiteral("科目选项"));
        if (mode == kModeSingleSubject || mode == kModeAllSubjects) {
            if (!PaperSealHolds(headers)) {
                return fail(Status::Tampered);
            }
            read.fullScore += headers.GetString(QStringLiteral("满分")).toDouble();
            // A one-subject row draws from its own 科目; an all-subjects row draws from kAnySubject.
            read.jobs.push_back(JobOf(headers, mode == kModeSingleSubject
                                                   ? headers.GetString(QStringLiteral("科目"))
                                                   : kAnySubject));
        } else if (mode == kModeMultiSubject) {
            // The summary row's own seal and 满分 are not used here; every section is checked and
            // its 满分 is added instead, so fullScore comes from sealed values only.
            CRecordset sections = questions.Query(
                QStringLiteral("select * from testpaper where 名称=? order by rowid"), {paperName});
            if (!sections.IsOpen()) {
                return fail(Status::Failed);
            }
            if (sections.GetRecordCount() == 0) {
                return fail(Status::Missing);
            }
            for (sections.MoveFirst(); !sections.IsEOF(); sections.MoveNext()) {
                if (!PaperSealHolds(sections)) {
                    return fail(Status::Tampered);
                }
                read.fullScore += sections.GetString(QStringLiteral("满分")).toDouble();
                read.jobs.push_back(JobOf(sections, sections.GetString(QStringLiteral("科目"))));
            }
        } else {
            // Composition writes one of the three modes and nothing else: any
            // other value was put there by hand.
            return fail(Status::Tampered);
        }
    }
    return read;
}
