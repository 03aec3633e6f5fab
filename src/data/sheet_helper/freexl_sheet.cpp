/*
 * Opens a workbook through FreeXL, selects the worksheet that FindSheet picks by name, and passes
 * each cell's text to a RowWriter one row at a time. FreeXlHandle closes the library handle on
 * every return path, and MapFreeXlError turns library codes into SheetError. The writer gets Sheet
 * once, then Cell calls and EndRow for each row, with Progress every 512 rows and once at the end.
 */
#include "freexl_sheet.h"

#include <freexl.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <string_view>

#include "data/sheet_cells.h"
#include "row_writer.h"

namespace {

// Progress goes out at rows 0, 512, 1024 and so on, plus once after the last row.
constexpr int kProgressEvery = 512;

// Holds the handle that freexl_open writes through Out(); the destructor closes it only if opening
// set it.
class FreeXlHandle {
public:
    ~FreeXlHandle() {
        if (m_handle) {
            freexl_close(m_handle);
        }
    }
    const void** Out() { return &m_handle; }
    const void* Get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

// Only a missing file and a missing workbook stream are told apart; every other code counts as
// Damaged.
SheetError MapFreeXlError(int rc) {
    switch (rc) {
        case FREEXL_FILE_NOT_FOUND:
            return SheetError::Unreadable;
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
            return SheetError::NotWorkbook;
        default:
            return SheetError::Damaged;
    }
}

// The text a person sees in the cell, as UTF-8; number cells are written into
// `scratch`. Empty for an empty cell.
std::string_view FreeXlCellText(const FreeXL_CellValue& cell, QByteArray* scratch) {
    switch (cell.type) {
        case FREEXL_CELL_INT:
            *scratch = QByteArray::number(cell.value.int_value);
            return {scratch->constData(), static_cast<size_t>(scratch->size())};
        case FREEXL_CELL_DOUBLE:
            *scratch = NumberCellText(cell.value.double_value).toUtf8();
            return {scratch->constData(), static_cast<size_t>(scratch->size())};
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            // Text-like cells, dates and times included, are returned as the library's own UTF-8
            // without copying into `scratch`.
            return cell.value.text_value ? std::string_view(cell.value.text_value)
                                         : std::string_view();
        default:
            return {};
    }
}

}  // namespace

SheetError StreamFreeXlSheet(const QString& path, const QString& sheetName, RowWriter& writer) {
    FreeXlHandle handle;
    const QByteArray localPath = QFile::encodeName(path);
    int rc = freexl_open(localPath.constData(), handle.Out());
    if (rc != FREEXL_OK) {
        return MapFreeXlError(rc);
    }
    unsigned int info = 0;
    if (freexl_get_info(handle.Get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        return SheetError::Encrypted;
    }
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle.Get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK) {
        return SheetError::Damaged;
    }
    QStringList names;
    for (unsigned int i = 0; i < sheetCount; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle.Get(), static_cast<unsigned short>(i), &name) !=
            FREEXL_OK) {
            return SheetError::Damaged;
        }
        // A null name still adds an entry, so list positions match sheet indices and the index
        // FindSheet returns selects that same sheet.
        names << QString::fromUtf8(name ? name : "");
    }
    const int index = FindSheet(names, sheetName);
    if (index < 0) {
        return SheetError::NoSheet;
    }
    if (freexl_select_active_worksheet(handle.Get(), static_cast<unsigned short>(index)) !=
        FREEXL_OK) {
        return SheetError::Damaged;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle.Get(), &rows, &columns) != FREEXL_OK) {
        return SheetError::Damaged;
    }
    const int total = static_cast<int>(rows);
    writer.Sheet(false, total);
    QByteArray scratch;
    for (unsigned int r = 0; r < rows; ++r) {
        if (r % kProgressEvery == 0) {
            writer.Progress(static_cast<int>(r), total);
        }
        // Stops at the first column the writer does not want, so later columns of that row are
        // skipped too.
        for (int c = 0; c < columns && writer.Wants(c); ++c) {
            FreeXL_CellValue cell;
            rc = freexl_get_cell_value(handle.Get(), r, static_cast<unsigned short>(c), &cell);
            if (rc != FREEXL_OK) {
                return SheetError::Damaged;
            }
            writer.Cell(c, FreeXlCellText(cell, &scratch));
        }
        writer.EndRow();
    }
    writer.Progress(total, total);
    return SheetError::None;
}
