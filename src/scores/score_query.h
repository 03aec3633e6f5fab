#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <vector>

class CADOConn;
class CRowView;

// The score query over the ExamScore rows of personnel.mdb: seal checks, the
// decoded cells of the result list and the hand-over to the score sheet.

enum ResultColumn {
    kResultCheckColumn,
    kResultNumberColumn,  // 编号
    kResultNameColumn,    // 姓名
    kResultDepartmentColumn,
    kResultJobColumn,
    kResultScoreColumn,      // decoded, "%.1f"
    kResultPassedColumn,     // "是" / "否"
    kResultDurationColumn,   // 考试用时
    kResultExamTimeColumn,   // 考试时间
    kResultExamNameColumn,   // 考试名称
    kResultPaperNameColumn,  // 试卷名, hidden
    kResultPaperTimeColumn,  // 组卷时间 with "-" for "/", hidden
    kResultColumnCount
};

// The headers of the result list, in column order.
QStringList ResultHeaders();

// One listed result: the texts of every cell (the check column empty); a
// null value leaves its cell empty.
struct ResultRow {
    QStringList cells;
    qint64 id = 0;  // ExamScore.ID
    QString Cell(int column) const { return cells.value(column); }
};

enum class ResultCheck { Intact, Tampered, Failed };

// Verifies the count code of every arranged exam over its number of results
// (zero included; one grouped count over the results, one read of the
// arrangements) and the seal and pass code of every result: an empty one is
// tampering, as is a result whose exam has no arrangement row.
ResultCheck VerifyAllResults(CADOConn& personnel);

// The cells of a row read by the score query (`row` may be null to check
// only). False when its pass code is neither the pass nor the fail form of
// its ID (tampering).
bool DecodeResultRow(const CRowView& record, ResultRow* row);

struct ScoreConditions {
    QString name;
    QString department;
    QString job;
    QString examName;
    bool IsEmpty() const;
};

enum class ListOutcome {
    Listed,
    Cancelled,     // the user stopped the query: nothing is listed
    Tampered,      // a seal is broken: the caller stops the program
    NoResults,     // ExamScore holds no row at all
    NoConditions,  // every condition empty
    NotFound,
    Failed,  // a statement failed
};

struct ResultListing {
    ListOutcome outcome = ListOutcome::Failed;
    std::vector<ResultRow> rows;
};

// Told now and then how many results have been read of how many; returning
// false stops the query (Cancelled).
using QueryProgress = std::function<bool(qint64 done, qint64 total)>;

// Takes each listed row as it is decoded, in table order.
using ResultSink = std::function<void(ResultRow&& row)>;

// 查询: verifies every seal, then lists the results equal to every non-empty
// condition, in table order.
ResultListing QueryResults(CADOConn& personnel, const ScoreConditions& conditions,
                           const QueryProgress& progress = {});
// The same handing each row to `take` as it is read, so that a caller
// keeping them in another form never holds them twice; a row handed over
// before a later one turns out broken is to be dropped unless Listed comes
// back.
ListOutcome QueryResults(CADOConn& personnel, const ScoreConditions& conditions,
                         const ResultSink& take, const QueryProgress& progress = {});
// 显示全部: verifies every seal, then lists every result.
ResultListing ListAllResults(CADOConn& personnel, const QueryProgress& progress = {});
ListOutcome ListAllResults(CADOConn& personnel, const ResultSink& take,
                           const QueryProgress& progress = {});

// Every distinct 考试名称 of the results, for the exam-name condition.
QStringList ResultExamNames(CADOConn& personnel);

// ---- Hand-over to the score sheet ----

inline constexpr int kMaxSheetRows = 20;

// What the score sheet draws: one entry per exported row, each followed by
// ";", as the query hands it over.
struct ScoreSheetData {
    QString names;
    QString departments;
    QString jobs;
    QString scores;
    QString passed;
    QString durations;  // empty: the sheet shows no durations
    QString dates;
    QString examName;
    QString paperName;
    QString paperTime;

    // The number of rows: the ";" in names.
    int RowCount() const;
    // The data as the score sheet's arguments, carried whole.
    QVariantMap ToArgs() const;
    static ScoreSheetData FromArgs(const QVariantMap& args);
    bool operator==(const ScoreSheetData& other) const;
};

Q_DECLARE_METATYPE(ScoreSheetData)

enum class ExportOutcome {
    Exported,
    EmptyList,    // 考生信息不能为空！
    NoneChecked,  // 请选择考生！
    MixedExams,   // 选择的考试名称应相同！
    TooMany,      // 一次选择不能超过20名考生！
};

// 导出 over the listed rows and their check marks, in list order.
ExportOutcome CollectSheetData(const std::vector<ResultRow>& rows, const std::vector<bool>& checked,
                               bool showDurations, ScoreSheetData* data);

// The message of a refused export (empty for Exported).
QString ExportRefusalText(ExportOutcome outcome);

// The first `bytes` bytes of a text in its GBK form, never cutting a
// character.
QString LeadingGbkBytes(const QString& text, int bytes);
