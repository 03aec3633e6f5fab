#pragma once

#include "sheet_reader.h"

// FreeXL does not survive every damaged file, so Excel 97-2003 workbooks are
// parsed in a helper process (kelvo-xls-reader) that streams the table back;
// a crash there is a damaged file here.
namespace xls_reader {

// Parses in this process; only the helper calls it.
SheetError ReadInProcess(const QString& path, const QString& sheetName, SheetTable* table,
                         const SheetProgress& progress);

// Runs the helper and reads its answer.
SheetError ReadThroughHelper(const QString& path, const QString& sheetName, SheetTable* table,
                             const SheetProgress& progress);

// The stream between the two: records of a tag byte and little-endian 32-bit
// numbers; texts as a length and UTF-8 bytes.
enum Tag : char {
    kProgressTag = 'P',  // done, total
    kHeaderTag = 'H',    // cell count, cells
    kRowTag = 'R',       // cell count, cells
    kEndTag = 'E',       // SheetError as a number
};

}  // namespace xls_reader
