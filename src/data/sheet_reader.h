#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One worksheet as texts: the header row (the first row that has any cell
// filled) and every further row that is not blank, cut to the width of the
// header. A cell reads as the text a person sees: a number cell 1 as "1", 2.5
// as "2.5", a text cell as its text, an empty cell as "".
struct SheetTable {
    QStringList header;
    std::vector<QStringList> rows;

    // Position of the column whose header text is exactly `name`, or -1.
    int ColumnIndex(const QString& name) const { return header.indexOf(name); }
};

enum class SheetError {
    None,
    Missing,      // no such file
    Unreadable,   // cannot be opened for reading (rights, a folder, locked)
    Empty,        // zero bytes
    TooLarge,     // beyond what an import is meant for
    NotWorkbook,  // neither an Excel nor an OpenDocument workbook
    Damaged,      // a workbook that is truncated or broken inside
    Encrypted,    // protected by an opening password
    NoSheet,      // no worksheet of the wanted name
    InlineText,   // an .xlsx whose texts are stored in the cells, not shared
    NoReader,     // the helper that parses workbooks is missing
    Cancelled,    // the progress callback asked to stop; always last
};

struct SheetReadResult {
    SheetError error = SheetError::None;
    // For the user: names the file and the reason. Empty on success and on
    // cancellation.
    QString message;
    bool Ok() const { return error == SheetError::None; }
};

// Called now and then while rows are read; returning false cancels.
using SheetProgress = std::function<bool(int done, int total)>;

// Reads the worksheet `sheetName` of an Excel 97-2003 (.xls), Excel
// (.xlsx) or OpenDocument (.ods) workbook. The format is told by the content,
// not by the file name. Never throws; `table` is left empty on failure.
SheetReadResult ReadSheet(const QString& path, const QString& sheetName, SheetTable* table,
                          const SheetProgress& progress = {});

// The text a person sees in a number cell.
QString NumberCellText(double value);

// True when the file name (without folder) is `baseName` followed by ".xls",
// ".xlsx" or ".ods", letter case as written.
bool IsImportFileName(const QString& path, const QString& baseName);
// The filter of the file dialogs that choose an import workbook.
QString ImportFileFilter();
