/*
 * Reads results from the ExamScore table, checks that they were not edited outside the program,
 * and turns them into display rows. ReadVerified first compares each arrangement's count code with
 * the number of results per exam. It then reads every row once in ID order, checking each row's
 * seal and pass code, and hands decoded rows to an optional sink. Filtered queries run that full
 * verification first and then a second read restricted by equality tests. Checked rows are packed
 * into semicolon-ended lists for the score sheet, refusing empty, unchecked, mixed-exam or
 * oversized selections.
 */
#include "scores/score_query.h"

#include <QHash>
#include <QSet>

#include "data/adoconn.h"
#include "data/gbk.h"
#include "data/seals.h"
#include "records/result_rows.h"

namespace {

// The ExamScore columns the query reads, in the order of ReadColumn.
const QString kResultsSql = QStringLiteral(
    "select ID, 编号, 姓名, 部门, 职务, 判断码, 数字码, 考试用时, 考试时间, "
    "考试名称, 试卷名, 组卷时间, \"32位码\" from ExamScore");
// A fixed order keeps listings, and the row count the progress callback reports, stable from one
// read to the next.
const QString kInTableOrder = QStringLiteral(" order by ID");

// Positions in kResultsSql's select list; CRowView reads by these indexes, so the enum must follow
// the SQL column order exactly.
enum ReadColumn {
    kReadId,
    kReadNumber,
    kReadName,
    kReadDepartment,
    kReadJob,
    kReadCodedScore,
    kReadPassCode,
    kReadTimeUsed,
    kReadExamTime,
    kReadExamName,
    kReadPaperName,
    kReadPaperTime,
    kReadSeal,
};

// The count code of every arranged exam over the number of its results, zero
// included (an exam whose only result was deleted by hand must not pass), and
// no result without its arrangement: one grouped count over the results and
// one read of the arrangements, never a query per exam. `results` receives
// the number of results.
ResultCheck CheckCountCodes(CADOConn& personnel, qint64* results) {
    // Both recordsets are opened before either is checked, so a failure in either query gives
    // Failed.
    const CRecordset counts = personnel.Query(
        QStringLiteral("select 考试号, count(*) as n from ExamScore group by 考试号"));
    const CRecordset arrangements =
        personnel.Query(QStringLiteral("select 考试号, 考试名称, 保存码 from ExamArrange"));
    if (!counts.IsOpen() || !arrangements.IsOpen()) {
        return ResultCheck::Failed;
    }
    QHash<qint64, qint64> resultsOf;
    // Copies are walked because moving the cursor is not possible on the const recordsets.
    CRecordset count = counts;
    *results = 0;
    for (count.MoveFirst(); !count.IsEOF(); count.MoveNext()) {
        *results += count.GetInt(QStringLiteral("n"));
        // Deleting an exam takes its results along, so results without their
        // arrangement were left behind by hand.
        if (count.IsNull(QStringLiteral("考试号"))) {
            return ResultCheck::Tampered;
        }
        // Example: exam 7 with three results gives resultsOf {7: 3}, and its arrangement's 保存码
        // must equal CountCode(name, 3). An arrangement with no results is checked against 0.
        resultsOf.insert(count.GetInt(QStringLiteral("考试号")), count.GetInt(QStringLiteral("n")));
    }
    CRecordset arrangement = arrangements;
    for (arrangement.MoveFirst(); !arrangement.IsEOF(); arrangement.MoveNext()) {
        const qint64 examNo = arrangement.GetInt(QStringLiteral("考试号"));
        if (CountCode(arrangement.GetString(QStringLiteral("考试名称")),
                      resultsOf.value(examNo, 0)) !=
            arrangement.GetString(QStringLiteral("保存码"))) {
            return ResultCheck::Tampered;
        }
        // Removing each arranged exam leaves only exams that have results but no arrangement; any
        // such leftover makes the check Tampered.
        resultsOf.remove(examNo);
    }
    return resultsOf.isEmpty() ? ResultCheck::Intact : ResultCheck::Tampered;
}

// The texts of a read row, each converted once for both the seal and the
// cells.
struct StoredResult {
    // Each field is converted once here and shared by the seal check and the cells. hasPassCode
    // tests the text, so an empty field is told apart from a stored code, and hasScore tests for
    // null.
    explicit StoredResult(const CRowView& row)
        : id(row.Int(kReadId)),
          passCode(row.Int(kReadPassCode)),
          hasPassCode(!row.Text(kReadPassCode).isEmpty()),
          hasScore(!row.IsNull(kReadCodedScore)) {
        fields.codedScore = row.Text(kReadCodedScore);
        fields.name = row.Text(kReadName);
        fields.rowId = id;
        fields.department = row.Text(kReadDepartment);
        fields.job = row.Text(kReadJob);
        fields.paperName = row.Text(kReadPaperName);
        fields.paperTime = row.Text(kReadPaperTime);
        fields.examName = row.Text(kReadExamName);
        fields.examTime = row.Text(kReadExamTime);
        fields.timeUsed = row.Text(kReadTimeUsed);
        fields.passCode = passCode;
        seal = row.Text(kReadSeal);
        number = row.Text(kReadNumber);
    }
    qint64 id;
    qint64 passCode;
    bool hasPassCode;
    bool hasScore;
    ResultSealFields fields;
    QString seal;
    QString number;
};

// Every result is sealed and given its pass code in the transaction that
// writes it, so an empty seal or pass code can only come from editing.
bool SealHolds(const StoredResult& stored) {
    // All three must hold: a seal is present, a pass code is present, and the seal recomputed from
    // the fields equals the stored one.
    return !stored.seal.isEmpty() && stored.hasPassCode && ResultSeal(stored.fields) == stored.seal;
}

// One copy of each repeated text (departments, jobs, exam and paper names,
// scores), so a long list does not hold the same text a hundred thousand
// times.
class TextPool {
public:
    QString Shared(const QString& text) {
        const auto found = m_texts.constFind(text);
        // Returns the pooled copy, so equal texts share one buffer through QString's implicit
        // sharing instead of each row holding its own.
        return found != m_texts.cend() ? *found : *m_texts.insert(text);
    }

private:
    QSet<QString> m_texts;
};

// The cells of a stored result; false when its pass code is neither the pass
// nor the fail form of its ID (tampering).
bool Decode(const StoredResult& stored, ResultRow* row, TextPool& pool) {
    QString passed;
    if (stored.hasPassCode) {
        // ReadPassCode judges the code against the row's own ID; a row with no pass code leaves
        // the pass cell blank.
        switch (ReadPassCode(stored.passCode, stored.id)) {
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
    // With no row the call only validates, which is all the verification pass needs.
    if (!row) {
        return true;
    }
    const ResultSealFields& f = stored.fields;
    QString paperTime = f.paperTime;
    // Slashes in the paper time become dashes, so "a/b" is shown as "a-b".
    paperTime.replace(QLatin1Char('/'), QLatin1Char('-'));
    row->id = stored.id;
    // Cells follow the ResultHeaders order with the check column empty. The decoded score is
    // printed with one decimal, so 85 becomes "85.0", and a null score gives an empty cell.
    row->cells = QStringList{QString(),
                             stored.number,
                             f.name,
                             pool.Shared(f.department),
                             pool.Shared(f.job),
                             stored.hasScore
                                 ? pool.Shared(QString::asprintf("%.1f", DecodeScore(f.codedScore)))
                                 : QString(),
                             passed,
                             pool.Shared(f.timeUsed),
                             f.examTime,
                             pool.Shared(f.examName),
                             pool.Shared(f.paperName),
                             pool.Shared(paperTime)};
    return true;
}

ListOutcome CheckOutcome(ResultCheck check) {
    // Callers pass only non-Intact checks, so everything other than Tampered maps to Failed.
    return check == ResultCheck::Tampered ? ListOutcome::Tampered : ListOutcome::Failed;
}

// How often a long read says how far it got.
constexpr int kProgressEvery = 2000;

// Every seal checked while the rows are read once; `rows` collects the
// decoded rows when given. Listed when all holds and there is a result.
ListOutcome ReadVerified(CADOConn& personnel, const ResultSink& take,
                         const QueryProgress& progress = {}) {
    qint64 results = 0;
    const ResultCheck counts = CheckCountCodes(personnel, &results);
    if (counts != ResultCheck::Intact) {
        return CheckOutcome(counts);
    }

    TextPool pool;
    bool tampered = false;
    bool cancelled = false;
    int read = 0;
    const bool ran =
        personnel.ForEachRow(kResultsSql + kInTableOrder, {}, [&](const CRowView& row) {
            ++read;
            // Every 2000 rows the callback gets the rows read and the total from the count check;
            // a false answer cancels the read.
            if (progress && read % kProgressEvery == 0 && !progress(read, results)) {
                cancelled = true;
                return false;
            }
            const StoredResult stored(row);
            ResultRow decoded;
            // Decode fills a row only when there is a sink, so verification alone builds nothing.
            if (!SealHolds(stored) || !Decode(stored, take ? &decoded : nullptr, pool)) {
                tampered = true;
                return false;
            }
            if (take) {
                take(std::move(decoded));
            }
            return true;
        });
    if (cancelled) {
        return ListOutcome::Cancelled;
    }
    if (!ran) {
        return ListOutcome::Failed;
    }
    if (tampered) {
        return ListOutcome::Tampered;
    }
    // Intact counts with no rows means the table is empty, which is reported apart from a listing.
    return read == 0 ? ListOutcome::NoResults : ListOutcome::Listed;
}

}  // namespace

QStringList ResultHeaders() {
    return {QStringLiteral("选择"),     QStringLiteral("编号"),     QStringLiteral("姓名"),
            QStringLiteral("部门"),     QStringLiteral("职务"),     QStringLiteral("得分"),
            QStringLiteral("合格"),     QStringLiteral("考试用时"), QStringLiteral("考试时间"),
            QStringLiteral("考试名称"), QStringLiteral("试卷名"),   QStringLiteral("组卷时间")};
}

ResultCheck VerifyAllResults(CADOConn& personnel) {
    // No sink and no progress: verification only, where an empty table counts as intact.
    switch (ReadVerified(personnel, {})) {
        case ListOutcome::Listed:
        case ListOutcome::NoResults:
            return ResultCheck::Intact;
        case ListOutcome::Tampered:
            return ResultCheck::Tampered;
        default:
            return ResultCheck::Failed;
    }
}

bool DecodeResultRow(const CRowView& record, ResultRow* row) {
    TextPool pool;
    return Decode(StoredResult(record), row, pool);
}

bool ScoreConditions::IsEmpty() const {
    return name.isEmpty() && department.isEmpty() && job.isEmpty() && examName.isEmpty();
}

ResultListing QueryResults(CADOConn& personnel, const ScoreConditions& conditions,
                           const QueryProgress& progress) {
    ResultListing listing;
    // Rows are collected through the sink overload and discarded unless the outcome is Listed, so
    // callers never see a partial list.
    listing.outcome = QueryResults(
        personnel, conditions,
        [&listing](ResultRow&& row) { listing.rows.push_back(std::move(row)); }, progress);
    if (listing.outcome != ListOutcome::Listed) {
        listing.rows.clear();
    }
    return listing;
}

ListOutcome QueryResults(CADOConn& personnel, const ScoreConditions& conditions,
                         const ResultSink& take, const QueryProgress& progress) {
    // The whole table is verified before filtering, since a filtered read alone would not cover
    // the count codes or the rows it skips.
    const ListOutcome verified = ReadVerified(personnel, {}, progress);
    if (verified != ListOutcome::Listed) {
        return verified;
    }
    if (conditions.IsEmpty()) {
        return ListOutcome::NoConditions;
    }
    QStringList tests;
    QVariantList params;
    // Only non-empty conditions become "column=?" tests with bound parameters; the IsEmpty check
    // above ensures the where clause has at least one test.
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
    TextPool pool;
    bool tampered = false;
    qint64 listed = 0;
    const bool ran = personnel.ForEachRow(kResultsSql + QStringLiteral(" where ") +
                                              tests.join(QStringLiteral(" and ")) + kInTableOrder,
                                          params, [&](const CRowView& row) {
                                              ResultRow decoded;
                                              // The filtered read checks pass codes through
                                              // Decode; the seals were checked by the full read
                                              // just before.
                                              if (!Decode(StoredResult(row), &decoded, pool)) {
                                                  tampered = true;
                                                  return false;
                                              }
                                              ++listed;
                                              take(std::move(decoded));
                                              return true;
                                          });
    if (!ran) {
        return ListOutcome::Failed;
    }
    if (tampered) {
        return ListOutcome::Tampered;
    }
    // NotFound separates "nothing matched" from an empty table, which ReadVerified reports as
    // NoResults.
    return listed == 0 ? ListOutcome::NotFound : ListOutcome::Listed;
}

ListOutcome ListAllResults(CADOConn& personnel, const ResultSink& take,
                           const QueryProgress& progress) {
    // The rows verified are the rows listed: one read serves both.
    return ReadVerified(personnel, take, progress);
}

ResultListing ListAllResults(CADOConn& personnel, const QueryProgress& progress) {
    ResultListing listing;
    listing.outcome = ReadVerified(
        personnel, [&listing](ResultRow&& row) { listing.rows.push_back(std::move(row)); },
        progress);
    if (listing.outcome != ListOutcome::Listed) {
        listing.rows.clear();
    }
    return listing;
}

QStringList ResultExamNames(CADOConn& personnel) {
    QStringList names;
    // Null exam names are skipped so the list holds only real names.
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
    // Each entry ends with ';', so the separators count the rows: "a;b;" has 2.
    return int(names.count(QLatin1Char(';')));
}

QVariantMap ScoreSheetData::ToArgs() const {
    // Packs the whole struct under one key; FromArgs reads the same key and gives a
    // default-constructed value when it is absent.
    return {{QStringLiteral("sheet"), QVariant::fromValue(*this)}};
}

ScoreSheetData ScoreSheetData::FromArgs(const QVariantMap& args) {
    return args.value(QStringLiteral("sheet")).value<ScoreSheetData>();
}

bool ScoreSheetData::operator==(const ScoreSheetData& other) const {
    return names == other.names && departments == other.departments && jobs == other.jobs &&
           scores == other.scores && passed == other.passed && durations == other.durations &&
           dates == other.dates && examName == other.examName && paperName == other.paperName &&
           paperTime == other.paperTime;
}

// Keeps the longest prefix whose GBK encoding fits in `bytes`, never splitting a character, and
// takes surrogate pairs whole. With 5 bytes and three two-byte characters it keeps two, using 4
// bytes.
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
        // Rows past the end of `checked` count as unchecked.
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
        // The exam, paper name and paper time take the last checked row's values; the loop below
        // requires every checked exam name to equal that one.
        collected.examName = row.Cell(kResultExamNameColumn);
        collected.paperName = row.Cell(kResultPaperNameColumn);
        collected.paperTime = row.Cell(kResultPaperTimeColumn);
        examNames << row.Cell(kResultExamNameColumn);
    }
    // Tested after the loop, because unchecked rows add nothing to examNames.
    if (examNames.isEmpty()) {
        return ExportOutcome::NoneChecked;
    }
    for (const QString& name : examNames) {
        if (name != collected.examName) {
            return ExportOutcome::MixedExams;
        }
    }
    // The row limit is tested only after the exam names agree, so a mixed selection reports
    // MixedExams first.
    if (examNames.size() > kMaxSheetRows) {
        return ExportOutcome::TooMany;
    }
    if (!showDurations) {
        // Durations are dropped last, after every refusal check, when they are not to be shown.
        collected.durations.clear();
    }
    // data may be null, so callers can test a selection without collecting it.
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
    // Reached only for a value outside the enum.
    return QString();
}
