#pragma once

// What the workbook helper (kelvo-sheet-reader) and the program say to each
// other: the helper parses one worksheet and writes it to its standard output
// as the records below; the program reads them while they arrive. Besides
// data/sheet_cells.h (how a cell reads), this header is all the two share.

#include <QtEndian>
#include <QtGlobal>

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
    TextTooLong,  // a cell holds more text than a spreadsheet cell may
    NoReader,     // the helper that parses workbooks is missing
    Cancelled,    // the progress callback asked to stop; always last
};

namespace sheet_stream {

// The helper's arguments: PATH SHEET.
inline const char* const kHelperName = "kelvo-sheet-reader";

// Records are a tag byte and little-endian 32-bit numbers; a text is a
// length and that many UTF-8 bytes.
enum Tag : char {
    kSheetTag = 'S',     // flags (kHiddenSheet), rows the sheet claims (0: unknown)
    kProgressTag = 'P',  // done, total (total 0: unknown)
    kRowTag = 'R',       // cell count n, then n times: column, cell
    kEndTag = 'E',       // SheetError as a number, the helper's peak memory in KiB
};

constexpr qint32 kHiddenSheet = 1;

// A row holds only its cells with text, in rising column order; rows without
// any text are left out. A cell starts with a number n: n >= 0, a text of n
// bytes follows; kNewSharedText, a text (length, bytes) follows that later
// cells repeat by number, counted from 0 in the order they came; below that,
// the repeat of shared text number kNewSharedText - 1 - n.
constexpr qint32 kNewSharedText = -1;

// The most a cell may hold: what Excel and LibreOffice put in one cell, in
// UTF-16 code units. In UTF-8 that is at most three bytes each.
constexpr int kMaxCellChars = 32767;
constexpr qint32 kMaxCellBytes = 3 * kMaxCellChars;
// Columns of the widest sheet a spreadsheet program makes (XFD).
constexpr qint32 kMaxColumns = 16384;

inline void PutNumber(char* at, qint32 value) {
    qToLittleEndian(value, at);
}
inline qint32 GetNumber(const char* at) {
    return qFromLittleEndian<qint32>(at);
}

}  // namespace sheet_stream
