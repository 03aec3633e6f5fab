#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "data/sheet_stream.h"

// One worksheet as texts: the header row (the first row that has any cell
// filled) and every further row that is not blank, cut to the width of the
// header. A cell reads as the text a person sees (see data/sheet_cells.h).
struct SheetTable {
    QStringList header;
    std::vector<QStringList> rows;
    // The sheet is hidden in its workbook (it is read all the same).
    bool hidden = false;

    // Position of the column whose header text is exactly `name`, or -1.
    int ColumnIndex(const QString& name) const { return header.indexOf(name); }
};

struct SheetReadResult {
    SheetError error = SheetError::None;
    // For the user: names the file and the reason. Empty on success and on
    // cancellation.
    QString message;
    // The most memory the helper held while it read, for the benchmarks.
    qint64 helperPeakKiB = 0;
    bool Ok() const { return error == SheetError::None; }
};

// Called now and then while rows are read; returning false cancels.
using SheetProgress = std::function<bool(int done, int total)>;

// Reads the worksheet `sheetName` of an Excel 97-2003 (.xls), Excel
// (.xlsx) or OpenDocument (.ods) workbook. The format is told by the content,
// not by the file name. The file is parsed by the helper program
// kelvo-sheet-reader, so that a file which breaks a parser cannot take the
// program down; a helper that dies on a file leaves it refused as damaged.
// Never throws; `table` is left empty on failure.
SheetReadResult ReadSheet(const QString& path, const QString& sheetName, SheetTable* table,
                          const SheetProgress& progress = {});

// Where the helper is looked for, in this order: beside the running program,
// where this build put it, and the folder it is installed into
// (KELVO_HELPER_INSTALL_DIR, /usr/lib/kelvo unless the build says otherwise).
// The first that exists is taken; when none does, the installed path.
QString SheetHelperPath();

// True when the file name (without folder) is `baseName` followed by ".xls",
// ".xlsx" or ".ods", letter case as written.
bool IsImportFileName(const QString& path, const QString& baseName);
// The filter of the file dialogs that choose an import workbook.
QString ImportFileFilter();
