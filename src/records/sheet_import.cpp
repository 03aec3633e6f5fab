/*
 * Runs the shared spreadsheet import. It reads the sheet with progress, maps the plan's column
 * names to sheet columns, and keeps the rows whose required cells are filled. It then applies the
 * plan's optional row check and, in one transaction, appends the rows, runs the plan's clean-up
 * SQL, renumbers the table and commits. A cancel or failure returns before the commit, and the
 * counts for the report come from the table before and after the clean-up.
 */
#include "sheet_import.h"

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/settings_file.h"
#include "data/sheet_reader.h"

namespace {

// Writing progress is reported at rows 0, 500, 1000 and so on, and once more when all rows are in.
constexpr int kProgressEvery = 500;

ImportOutcome Outcome(ImportOutcome::Status status, const QString& message) {
    ImportOutcome outcome;
    outcome.status = status;
    outcome.message = message;
    return outcome;
}

// Gives -1 when the count query does not return one row, and the caller treats that as failure.
int CountRows(CADOConn& conn, const QString& table) {
    const CRecordset rs = conn.Query(QStringLiteral("select count(*) from %1").arg(table));
    return rs.GetRecordCount() == 1 ? static_cast<int>(rs.At(0, 0).toLongLong()) : -1;
}

}  // namespace

QString ImportReportText(int imported, int removed, int incomplete, bool hiddenSheet) {
    QString text = QStringLiteral("导入数据%1条，已删除%2条重复数据！").arg(imported).arg(removed);
    if (incomplete > 0) {
        text += QStringLiteral("\n另有%1行数据不完整，未导入。").arg(incomplete);
    }
    if (hiddenSheet) {
        // Rows nobody saw in the spreadsheet were imported: say so.
        text += QStringLiteral("\n工作表“%1”在工作簿中是隐藏的，其数据已照常导入。")
                    .arg(kImportSheetName);
    }
    return text;
}

ImportProgress LabelledImportProgress(
    const std::function<bool(const QString& label, int done, int total)>& report,
    const QString& writingLabel) {
    // The callback and label are captured by value, so the returned callable stays usable after
    // the arguments are gone.
    return [report, writingLabel](ImportStage stage, int done, int total) {
        return report(
            stage == ImportStage::Reading ? QStringLiteral("正在读取表格……") : writingLabel, done,
            total);
    };
}

ImportOutcome RunSheetImport(CADOConn& conn, const QString& path, const SheetImportPlan& plan,
                             const ImportProgress& progress) {
    using Status = ImportOutcome::Status;
    SheetTable sheet;
    const SheetReadResult read =
        ReadSheet(path, kImportSheetName, &sheet, [&](int done, int total) {
            // Without a progress callback, reading is never cancelled.
            return !progress || progress(ImportStage::Reading, done, total);
        });
    if (read.error == SheetError::Cancelled) {
        return Outcome(Status::Cancelled, {});
    }
    if (!read.Ok()) {
        return Outcome(Status::Refused, read.message);
    }

    const bool hiddenSheet = sheet.hidden;
    std::vector<int> columns;
    // Every template column must appear in the header, otherwise the sheet is refused before any
    // row is looked at.
    for (const QString& name : plan.columns) {
        columns.push_back(sheet.ColumnIndex(name));
        if (columns.back() < 0) {
            return Outcome(Status::Refused, kNotTemplateText);
        }
    }
    std::vector<int> required;
    for (const QString& name : plan.required) {
        required.push_back(sheet.ColumnIndex(name));
    }

    // The reader has dropped blank rows; what lacks a required cell is
    // incomplete.
    std::vector<int> names;
    for (const QString& name : plan.names) {
        names.push_back(sheet.ColumnIndex(name));
    }
    std::vector<QStringList> rows;
    rows.reserve(sheet.rows.size());
    int incomplete = 0;
    for (QStringList& row : sheet.rows) {
        // Name cells are cleaned before the required check, so a name of only blanks counts as
        // empty.
        for (int column : names) {
            if (column >= 0) {
                row[column] = CleanName(row[column]);
            }
        }
        bool complete = true;
        for (int column : required) {
            complete = complete && !row[column].isEmpty();
        }
        if (!complete) {
            ++incomplete;
            continue;
        }
        QStringList cells;
        cells.reserve(static_cast<int>(columns.size()));
        for (int column : columns) {
            cells << row[column];
        }
        rows.push_back(std::move(cells));
    }
    // The raw sheet is no longer needed once the taken rows are copied, so its memory is freed
    // here.
    sheet = SheetTable();
    if (rows.empty()) {
        return Outcome(Status::Refused, kNoSheetDataText);
    }
    if (plan.checkRows) {
        const QString refusal = plan.checkRows(rows);
        if (!refusal.isEmpty()) {
            return Outcome(Status::Refused, refusal);
        }
    }

    const int total = static_cast<int>(rows.size());
    // One marker more than the plan has columns, for 编号.
    QStringList marks{QStringLiteral("?")};
    for (int i = 0; i < plan.columns.size(); ++i) {
        marks << QStringLiteral("?");
    }
    // One prepared insert for every row; the wrapper keeps it between calls.
    // The rows are numbered on from the last row already, so that the
    // renumbering afterwards only writes rows behind a removed one.
    const QString insert =
        QStringLiteral("insert into %1 (编号,%2) values (%3)")
            .arg(plan.table, plan.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    CTransaction transaction(conn);
    if (!transaction.IsActive()) {
        return Outcome(Status::Failed, plan.failedText);
    }
    // The rows are numbered firstNumber, firstNumber + 1 and so on, after the table's existing
    // rows.
    const int firstNumber = NextPositionNumber(conn, plan.table);
    QVariantList values;
    qint64 firstId = -1;
    for (int i = 0; i < total; ++i) {
        if (i % kProgressEvery == 0 && progress && !progress(ImportStage::Writing, i, total)) {
            return Outcome(Status::Cancelled, {});
        }
        values.clear();
        values << firstNumber + i;
        for (const QString& cell : rows[i]) {
            values << (cell.isEmpty() ? QVariant() : QVariant(cell));
        }
        // The first row's identity is kept for beforeCleanup, which uses it to tell the appended
        // rows from older ones.
        const qint64 id = conn.Insert(insert, values);
        if (id < 0) {
            return Outcome(Status::Failed, plan.failedText);
        }
        if (i == 0) {
            firstId = id;
        }
    }
    if (progress && !progress(ImportStage::Writing, total, total)) {
        return Outcome(Status::Cancelled, {});
    }
    // The count is taken after the insert, so `removed` covers rows the clean-up deleted anywhere
    // in the table. For example, 120 before and 112 after gives 8.
    const int before = CountRows(conn, plan.table);
    const bool tidy = before >= 0 && (!plan.beforeCleanup || plan.beforeCleanup(conn, firstId)) &&
                      conn.Execute(plan.removeDuplicatesSql) && conn.Execute(plan.removeUnnamedSql);
    const int after = tidy ? CountRows(conn, plan.table) : -1;
    // A failed count, clean-up step, renumbering or commit all end in Failed with the plan's text.
    if (after < 0 || !RenumberTable(conn, plan.table) || !transaction.Commit()) {
        return Outcome(Status::Failed, plan.failedText);
    }
    ImportOutcome outcome;
    outcome.status = Status::Imported;
    outcome.imported = total;
    outcome.removed = before - after;
    outcome.incomplete = incomplete;
    outcome.hiddenSheet = hiddenSheet;
    outcome.message = ImportReportText(outcome.imported, outcome.removed, incomplete, hiddenSheet);
    return outcome;
}
