#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class CADOConn;

// The spreadsheet imports of questions and of examinees share one course:
// read the sheet "Sheet1", check its header against the template, take the
// rows whose required cells are filled, append them, remove duplicates and
// unnamed rows and renumber the table, all in one transaction, and report.

inline const QString kImportSheetName = QStringLiteral("Sheet1");
inline const QString kNotTemplateText = QStringLiteral("Excel表没有按照模板要求，导入失败！");
inline const QString kNoSheetDataText = QStringLiteral("导入表格无数据！");

// "导入数据%d条，已删除%d条重复数据！", followed by a line with the count of
// rows skipped as incomplete when there were any, and a line saying that the
// sheet was hidden in its workbook when it was.
QString ImportReportText(int imported, int removed, int incomplete, bool hiddenSheet = false);

enum class ImportStage { Reading, Writing };
// Called now and then; returning false cancels the import, which then
// leaves the table as it was.
using ImportProgress = std::function<bool(ImportStage stage, int done, int total)>;

// Reports the stages under their names: "正在读取表格……" while the workbook is
// read, `writingLabel` while rows are written.
ImportProgress LabelledImportProgress(
    const std::function<bool(const QString& label, int done, int total)>& report,
    const QString& writingLabel);

struct SheetImportPlan {
    QString table;
    // The template's columns, all required in the header and copied into the
    // table's columns of the same names (an empty cell stays null).
    QStringList columns;
    // Names: their cells are cleaned (the blanks around them dropped) before
    // anything looks at them.
    QStringList names;
    // A row is taken when all of these cells are filled.
    QStringList required;
    QString removeDuplicatesSql;
    // Removes rows the table must not keep (e.g. without a name).
    QString removeUnnamedSql;
    // Shown when the database refuses the work; nothing is written then.
    QString failedText;
    // Optional: a refusal text for the taken rows (cells in `columns` order),
    // checked before anything is written.
    std::function<QString(const std::vector<QStringList>& rows)> checkRows;
    // Optional: runs in the transaction right before the clean-up, told the
    // row identity of the first appended row (the rows before it were there
    // already); false fails the import.
    std::function<bool(CADOConn& conn, qint64 firstAppendedId)> beforeCleanup;
};

struct ImportOutcome {
    enum class Status { Imported, Refused, Cancelled, Failed };
    Status status = Status::Refused;
    // For the user ("Kelvo提示"); empty when cancelled.
    QString message;
    int imported = 0;          // rows taken from the sheet
    int removed = 0;           // rows the clean-up removed from the whole table
    int incomplete = 0;        // non-blank rows skipped for an empty required cell
    bool hiddenSheet = false;  // the sheet read was hidden in its workbook
};

// The whole course on an open connection to the table's database file.
ImportOutcome RunSheetImport(CADOConn& conn, const QString& path, const SheetImportPlan& plan,
                             const ImportProgress& progress = {});
