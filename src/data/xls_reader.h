#pragma once

#include <cstdio>

#include "sheet_reader.h"

// FreeXL does not survive every damaged file, nor does orcus (it aborts on
// some broken XML), so workbooks are parsed in a helper process
// (kelvo-xls-reader) that streams the table back; a crash there is a damaged
// file here.
namespace xls_reader {

enum class Format { Excel97, Zip };
inline const char* const kZipArgument = "zip";

// Reads an .xlsx or .ods workbook in this process; only the helper calls it.
SheetError ReadZipInProcess(const QByteArray& bytes, const QString& sheetName, SheetTable* table,
                            const SheetProgress& progress);
// Reads it with ReadZipInProcess and writes the table as the stream below.
SheetError StreamZipSheet(const QString& path, const QString& sheetName, std::FILE* out);

// Parses in this process and writes the sheet's rows to `out` as the stream
// below, while it reads them; only the helper calls it. The end record is the
// caller's.
SheetError StreamSheet(const QString& path, const QString& sheetName, std::FILE* out);

// Runs the helper and reads its answer.
SheetError ReadThroughHelper(const QString& path, const QString& sheetName, SheetTable* table,
                             const SheetProgress& progress, Format format);

// The stream between the two: records of a tag byte and little-endian 32-bit
// numbers; texts as a length and UTF-8 bytes. Rows without any text are left
// out; a row holds its cells up to the last one with text. The parent applies
// the header and blank-row rules of the table as for the other formats.
enum Tag : char {
    kProgressTag = 'P',  // done, total
    kRowTag = 'R',       // cell count, cells
    kEndTag = 'E',       // SheetError as a number
};
// A cell starts with a number n: n >= 0, a text of n bytes follows;
// kNewSharedText, a text (length, bytes) follows that later cells repeat by
// number, counted from 0 in the order they came; below that, the repeat of
// shared text number kNewSharedText - 1 - n.
constexpr qint32 kNewSharedText = -1;

}  // namespace xls_reader
