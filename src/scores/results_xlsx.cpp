/*
 * Writes result rows to a one-sheet workbook through libxlsxwriter: a bold centered header row,
 * nine of the list's columns at fixed widths, and a frozen header. Text that parses as a number
 * becomes a numeric cell only in the number and score columns, and the score gets a one-decimal
 * format. Every other cell stays text, and an empty one is written blank but keeps its border.
 */
#include "scores/results_xlsx.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>

#include "scores/xlsx_workbook.h"

namespace {

constexpr int kShownColumns[] = {
    kResultNumberColumn,   kResultNameColumn,     kResultDepartmentColumn,
    kResultJobColumn,      kResultScoreColumn,    kResultPassedColumn,
    kResultDurationColumn, kResultExamTimeColumn, kResultExamNameColumn};
// One width per entry of kShownColumns, indexed by output column, so both arrays must keep the
// same length and order.
constexpr double kColumnWidths[] = {6, 12, 14, 14, 8, 6, 12, 20, 24};

}  // namespace

bool ExportResultsXlsx(const QString& path, const std::vector<ResultRow>& rows, QString* error) {
    const QString name = QFileInfo(path).fileName();
    // Every failure is reported with the file's name in front of the reason.
    const auto fail = [&](const QString& reason) {
        if (error) {
            *error = QStringLiteral("%1无法写入：%2").arg(name, reason);
        }
        return false;
    };
    QString reason;
    OwnedWorkbook owned = NewWorkbook(path, &reason);
    if (!owned) {
        return fail(reason);
    }
    lxw_workbook* workbook = owned.get();
    const QByteArray sheetName = kResultsSheetName.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.constData());
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_border(header, LXW_BORDER_THIN);
    lxw_format* cell = workbook_add_format(workbook);
    format_set_border(cell, LXW_BORDER_THIN);
    lxw_format* score = workbook_add_format(workbook);
    format_set_num_format(score, "0.0");
    format_set_border(score, LXW_BORDER_THIN);

    const QStringList headers = ResultHeaders();
    lxw_col_t column = 0;
    for (int shown : kShownColumns) {
        worksheet_set_column(sheet, column, column, kColumnWidths[column], nullptr);
        // Headers come from ResultHeaders indexed by the source column, so they match the
        // on-screen list.
        worksheet_write_string(sheet, 0, column, headers.at(shown).toUtf8().constData(), header);
        ++column;
    }
    lxw_row_t row = 1;
    for (const ResultRow& result : rows) {
        column = 0;
        for (int shown : kShownColumns) {
            const QString text = result.Cell(shown);
            bool number = false;
            const double value = text.toDouble(&number);
            if (text.isEmpty()) {
                worksheet_write_blank(sheet, row, column, cell);
            } else if (number && (shown == kResultScoreColumn || shown == kResultNumberColumn)) {
                worksheet_write_number(sheet, row, column, value,
                                       shown == kResultScoreColumn ? score : cell);
            } else {
                worksheet_write_string(sheet, row, column, text.toUtf8().constData(), cell);
            }
            ++column;
        }
        ++row;
    }
    worksheet_freeze_panes(sheet, 1, 0);
    // release() hands the workbook to workbook_close, which writes and frees it, so the owner must
    // not free it again; write errors surface only here.
    const lxw_error closed = workbook_close(owned.release());
    if (closed != LXW_NO_ERROR) {
        return fail(QString::fromUtf8(lxw_strerror(closed)));
    }
    return true;
}
