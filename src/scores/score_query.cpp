#include "scores/score_query.h"

#include <QHash>

#include "data/adoconn.h"
#include "data/gbk.h"
#include "data/seals.h"
#include "records/result_rows.h"

namespace {

const QString kAllResultsSql = QStringLiteral("select * from ExamScore order by ID");

struct Arrangement {
    QString examName;
    QString countCode;
};

QString CellText(const CRecordset& record, const char* column) {
    const QVariant value = record.GetValue(QString::fromUtf8(column));
    return value.isValid() ? value.toString() : QString();
}

ResultListing Listing(ListOutcome outcome) {
    ResultListing listing;
    listing.outcome = outcome;
    return listing;
}

// Decodes every row of the recordset into the listing; a broken pass code
// makes the whole listing a tamper stop.
ResultListing ListRows(const CRecordset& records) {
    ResultListing listing;
    listing.outcome = ListOutcome::Listed;
    listing.rows.reserve(records.GetRecordCount());
    CRecordset cursor = records;
    for (cursor.MoveFirst(); !cursor.IsEOF(); cursor.MoveNext()) {
        ResultRow row;
        if (!DecodeResultRow(cursor, &row)) {
            return Listing(ListOutcome::Tampered);
        }
        listing.rows.push_back(std::move(row));
    }
    return listing;
}

ListOutcome CheckOutcome(ResultCheck check) {
    return check == ResultCheck::Tampered ? ListOutcome::Tampered : ListOutcome::Failed;
}

}  // namespace

QStringList ResultHeaders() {
    return {QStringLiteral("选择"),     QStringLiteral("编号"),     QStringLiteral("姓名"),
            QStringLiteral("部门"),     QStringLiteral("职务"),     QStringLiteral("得分"),
            QStringLiteral("合格"),     QStringLiteral("考试用时"), QStringLiteral("考试时间"),
            QStringLiteral("考试名称"), QStringLiteral("试卷名"),   QStringLiteral("组卷时间")};
}

ResultCheck VerifyAllResults(CADOConn& personnel, const CRecordset& results) {
    // One grouped count and one read of the arrangements, never a query per exam.
    const CRecordset counts = personnel.Query(
        QStringLiteral("select 考试号, count(*) as n from ExamScore group by 考试号"));
    const CRecordset arrangements =
        personnel.Query(QStringLiteral("select 考试号, 考试名称, 保存码 from ExamArrange"));
    if (!counts.IsOpen() || !arrangements.IsOpen() || !results.IsOpen()) {
        return ResultCheck::Failed;
    }
    QHash<qint64, Arrangement> byNumber;
    CRecordset arrangement = arrangements;
    for (arrangement.MoveFirst(); !arrangement.IsEOF(); arrangement.MoveNext()) {
        byNumber.insert(arrangement.GetInt(QStringLiteral("考试号")),
                        {arrangement.GetString(QStringLiteral("考试名称")),
                         arrangement.GetString(QStringLiteral("保存码"))});
    }
    CRecordset count = counts;
    for (count.MoveFirst(); !count.IsEOF(); count.MoveNext()) {
        // Deleting an exam takes its results along, so results without their
        // arrangement were left behind by hand.
        const auto found = count.IsNull(QStringLiteral("考试号"))
                               ? byNumber.cend()
                               : byNumber.constFind(count.GetInt(QStringLiteral("考试号")));
        if (found == byNumber.cend() ||
            CountCode(found->examName, count.GetInt(QStringLiteral("n"))) != found->countCode) {
            return ResultCheck::Tampered;
        }
    }
    CRecordset result = results;
    const int sealColumn = result.ColumnIndex(QStringLiteral("32位码"));
    int index = 0;
    for (result.MoveFirst(); !result.IsEOF(); result.MoveNext(), ++index) {
        if (result.At(index, sealColumn).toString().isEmpty()) {
            continue;  // no seal written: listed without this check
        }
        if (!ResultSealHolds(result)) {
            return ResultCheck::Tampered;
        }
    }
    return ResultCheck::Intact;
}

ResultCheck VerifyAllResults(CADOConn& personnel) {
    return VerifyAllResults(personnel, personnel.Query(kAllResultsSql));
}

bool DecodeResultRow(const CRecordset& record, ResultRow* row) {
    QStringList cells;
    cells.reserve(kResultColumnCount);
    cells << QString() << CellText(record, "编号") << CellText(record, "姓名")
          << CellText(record, "部门") << CellText(record, "职务");
    const QVariant coded = record.GetValue(QStringLiteral("判断码"));
    cells << (coded.isValid() ? QString::asprintf("%.1f", DecodeScore(coded.toString()))
                              : QString());
    const QVariant passCode = record.GetValue(QStringLiteral("数字码"));
    QString passed;
    if (passCode.isValid() && !passCode.toString().isEmpty()) {
        switch (ReadPassCode(passCode.toLongLong(), record.GetInt(QStringLiteral("ID")))) {
            case PassVerdict::Passed:
                passed = QStringLiteral("是");
                break;
            case PassVerdict::Failed:
                passed = QStringLiteral("否");
                break;
            case PassVerdict::Tampered:
                return false;
        }
    }
    cells << passed << CellText(record, "考试用时") << CellText(record, "考试时间")
          << CellText(record, "考试名称") << CellText(record, "试卷名");
    QString paperTime = CellText(record, "组卷时间");
    paperTime.replace(QLatin1Char('/'), QLatin1Char('-'));
    cells << paperTime;
    if (row) {
        row->cells = std::move(cells);
    }
    return true;
}

bool ScoreConditions::IsEmpty() const {
    return name.isEmpty() && department.isEmpty() && job.isEmpty() && examName.isEmpty();
}

// Reads every result and verifies every seal; Listed when all holds and
// there is at least one result.
static ListOutcome ReadVerified(CADOConn& personnel, CRecordset* all) {
    *all = personnel.Query(kAllResultsSql);
    const ResultCheck check = VerifyAllResults(personnel, *all);
    if (check != ResultCheck::Intact) {
        return CheckOutcome(check);
    }
    return all->GetRecordCount() == 0 ? ListOutcome::NoResults : ListOutcome::Listed;
}

ResultListing QueryResults(CADOConn& personnel, const ScoreConditions& conditions) {
    CRecordset all;
    const ListOutcome verified = ReadVerified(personnel, &all);
    if (verified != ListOutcome::Listed) {
        return Listing(verified);
    }
    if (conditions.IsEmpty()) {
        return Listing(ListOutcome::NoConditions);
    }
    QStringList tests;
    QVariantList params;
    const auto restrict = [&](const char* column, const QString& value) {
        if (!value.isEmpty()) {
            tests << QString::fromUtf8(column) + QStringLiteral("=?");
            params << value;
        }
    };
    restrict("姓名", conditions.name);
    restrict("部门", conditions.department);
    restrict("职务", conditions.job);
    restrict("考试名称", conditions.examName);
    const CRecordset found =
        personnel.Query(QStringLiteral("select * from ExamScore where ") +
                            tests.join(QStringLiteral(" and ")) + QStringLiteral(" order by ID"),
                        params);
    if (!found.IsOpen()) {
        return Listing(ListOutcome::Failed);
    }
    if (found.GetRecordCount() == 0) {
        return Listing(ListOutcome::NotFound);
    }
    return ListRows(found);
}

ResultListing ListAllResults(CADOConn& personnel) {
    // The rows verified are the rows listed: one read serves both.
    CRecordset all;
    const ListOutcome verified = ReadVerified(personnel, &all);
    return verified == ListOutcome::Listed ? ListRows(all) : Listing(verified);
}

QStringList ResultExamNames(CADOConn& personnel) {
    QStringList names;
    CRecordset rows = personnel.Query(QStringLiteral("select Distinct 考试名称 from ExamScore"));
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        if (!rows.IsNull(QStringLiteral("考试名称"))) {
            names << rows.GetString(QStringLiteral("考试名称"));
        }
    }
    return names;
}

// ---- Hand-over to the score sheet ----

int ScoreSheetData::RowCount() const {
    return int(names.count(QLatin1Char(';')));
}

QVariantMap ScoreSheetData::ToArgs() const {
    return {{QStringLiteral("names"), names},         {QStringLiteral("departments"), departments},
            {QStringLiteral("jobs"), jobs},           {QStringLiteral("scores"), scores},
            {QStringLiteral("passed"), passed},       {QStringLiteral("durations"), durations},
            {QStringLiteral("dates"), dates},         {QStringLiteral("examName"), examName},
            {QStringLiteral("paperName"), paperName}, {QStringLiteral("paperTime"), paperTime}};
}

ScoreSheetData ScoreSheetData::FromArgs(const QVariantMap& args) {
    const auto text = [&args](const char* key) {
        return args.value(QLatin1String(key)).toString();
    };
    ScoreSheetData data;
    data.names = text("names");
    data.departments = text("departments");
    data.jobs = text("jobs");
    data.scores = text("scores");
    data.passed = text("passed");
    data.durations = text("durations");
    data.dates = text("dates");
    data.examName = text("examName");
    data.paperName = text("paperName");
    data.paperTime = text("paperTime");
    return data;
}

QString LeadingGbkBytes(const QString& text, int bytes) {
    QString kept;
    int used = 0;
    for (int i = 0; i < text.size();) {
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        const int width = int(ToGbk(character).size());
        if (used + width > bytes) {
            break;
        }
        kept += character;
        used += width;
        i += length;
    }
    return kept;
}

ExportOutcome CollectSheetData(const std::vector<ResultRow>& rows, const std::vector<bool>& checked,
                               bool showDurations, ScoreSheetData* data) {
    if (rows.empty()) {
        return ExportOutcome::EmptyList;
    }
    ScoreSheetData collected;
    QStringList examNames;
    const auto append = [](QString& list, const QString& entry) {
        list += entry;
        list += QLatin1Char(';');
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i >= checked.size() || !checked[i]) {
            continue;
        }
        const ResultRow& row = rows[i];
        append(collected.names, row.Cell(kResultNameColumn));
        append(collected.departments, row.Cell(kResultDepartmentColumn));
        append(collected.jobs, row.Cell(kResultJobColumn));
        append(collected.scores, row.Cell(kResultScoreColumn));
        append(collected.passed, row.Cell(kResultPassedColumn));
        append(collected.durations, row.Cell(kResultDurationColumn));
        // The date part of the stored time.
        append(collected.dates, LeadingGbkBytes(row.Cell(kResultExamTimeColumn), 10));
        collected.examName = row.Cell(kResultExamNameColumn);
        collected.paperName = row.Cell(kResultPaperNameColumn);
        collected.paperTime = row.Cell(kResultPaperTimeColumn);
        examNames << row.Cell(kResultExamNameColumn);
    }
    if (examNames.isEmpty()) {
        return ExportOutcome::NoneChecked;
    }
    for (const QString& name : examNames) {
        if (name != collected.examName) {
            return ExportOutcome::MixedExams;
        }
    }
    if (examNames.size() > kMaxSheetRows) {
        return ExportOutcome::TooMany;
    }
    if (!showDurations) {
        collected.durations.clear();
    }
    if (data) {
        *data = std::move(collected);
    }
    return ExportOutcome::Exported;
}

QString ExportRefusalText(ExportOutcome outcome) {
    switch (outcome) {
        case ExportOutcome::Exported:
            return QString();
        case ExportOutcome::EmptyList:
            return QStringLiteral("考生信息不能为空！");
        case ExportOutcome::NoneChecked:
            return QStringLiteral("请选择考生！");
        case ExportOutcome::MixedExams:
            return QStringLiteral("选择的考试名称应相同！");
        case ExportOutcome::TooMany:
            return QStringLiteral("一次选择不能超过20名考生！");
    }
    return QString();
}
