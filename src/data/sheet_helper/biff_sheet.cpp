/*
 * Streams one worksheet of a BIFF8 Workbook stream out through a RowWriter. StreamBiffSheet opens
 * the stream, and ReadGlobals collects the date mode, the number formats, the cell formats, the
 * worksheet list and the shared strings. Each cell format then gets a NumberShape, and the stream
 * is sought to the chosen sheet's BOF, where SheetCells turns each cell record into text and hands
 * it on through RowCells. Records reads the stream in large chunks with one record of push-back,
 * which lets Continued stop at the first record that is not a CONTINUE. Damage found deep in the
 * parse is thrown as Broken and turned into a SheetError at the border, and so is running out of
 * memory.
 */
#include "biff_sheet.h"

#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "compound_file.h"
#include "data/sheet_cells.h"
#include "row_writer.h"

// The records of an Excel 97-2003 workbook stream (BIFF8): the globals first
// (number formats, cell formats, the sheets, the shared strings), then each
// sheet's cells. A text longer than a record continues in CONTINUE records;
// where its characters break, the next record starts with a byte that tells
// whether they go on in one or two bytes each.

namespace {

using sheet_stream::kMaxCellChars;

// Record types of the BIFF8 stream; any type not listed is passed over.
enum Record : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kDateMode = 0x0022,
    kContinue = 0x003C,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kDimensions = 0x0200,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

// The version word of a BIFF8 BOF record.
constexpr quint16 kBiff8 = 0x0600;
// Progress is reported when a cell's row enters a new block of this many rows.
constexpr int kProgressEvery = 512;

// Little-endian reads; callers have already checked that enough bytes follow.
quint16 U16(const char* at) {
    return qFromLittleEndian<quint16>(at);
}
quint32 U32(const char* at) {
    return qFromLittleEndian<quint32>(at);
}

// Thrown inside this file when the records end or break where they must not;
// caught at its border.
struct Broken {
    // The SheetError that StreamBiffSheet returns when it catches this.
    SheetError error;
};

// The records of the stream one after another, with one record of look-ahead,
// read from the file a stretch at a time.
class Records {
public:
    // The read buffer is allocated once for the whole stream.
    explicit Records(CompoundFile::Stream& stream) : m_stream(stream), m_buffer(kBufferBytes) {}

    // Seeking drops the buffered bytes and any pushed-back record, since both belong to the old
    // position.
    void Seek(qint64 position) {
        m_stream.Seek(position);
        m_begin = m_end = 0;
        m_pushedBack = false;
    }
    qint64 Size() const { return m_stream.Size(); }

    // The next record; false at the end of the stream.
    bool Next(quint16* type, std::vector<char>* data) {
        // A pushed-back record is handed out before anything new is read; swapping moves its bytes
        // without copying them.
        if (m_pushedBack) {
            m_pushedBack = false;
            *type = m_type;
            data->swap(m_data);
            return true;
        }
        char head[4];
        const size_t got = Take(head, 4);
        // No byte at all is a clean end, while a partial header or a body shorter than its length
        // field is damage; the 16-bit length caps a record at 65535 bytes.
        if (got == 0) {
            return false;
        }
        if (got < 4) {
            throw Broken{SheetError::Damaged};
        }
        *type = U16(head);
        data->resize(U16(head + 2));
        if (Take(data->data(), data->size()) != data->size()) {
            throw Broken{SheetError::Damaged};
        }
        return true;
    }
    // Only one record can wait; a second PushBack before Next replaces the first.
    void PushBack(quint16 type, std::vector<char>* data) {
        m_pushedBack = true;
        m_type = type;
        m_data.swap(*data);
    }

private:
    static constexpr size_t kBufferBytes = 256 * 1024;

    // Up to `size` bytes; fewer only at the end of the stream.
    size_t Take(char* out, size_t size) {
        size_t done = 0;
        while (done < size) {
            // Refilled only when empty: a failed read is damage, and a read of 0 bytes is the
            // stream's end, which ends the loop short.
            if (m_begin == m_end) {
                qint64 got = 0;
                if (!m_stream.Read(m_buffer.data(), static_cast<qint64>(m_buffer.size()), &got)) {
                    throw Broken{SheetError::Damaged};
                }
                if (got == 0) {
                    break;
                }
                m_begin = 0;
                m_end = static_cast<size_t>(got);
            }
            const size_t take = std::min(size - done, m_end - m_begin);
            std::memcpy(out + done, m_buffer.data() + m_begin, take);
            m_begin += take;
            done += take;
        }
        return done;
    }

    CompoundFile::Stream& m_stream;
    std::vector<char> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_pushedBack = false;
    quint16 m_type = 0;
    std::vector<char> m_data;
};

// Reads one record's data and, past its end, the CONTINUE records after it.
class Continued {
public:
    // Positions start at the first byte of the given data.
    Continued(Records& records, std::vector<char> data)
        : m_records(records), m_data(std::move(data)) {}

    bool AtRecordEnd() const { return m_pos >= m_data.size(); }
    // True when another CONTINUE record follows; it becomes the current one.
    bool NextContinue() {
        quint16 type = 0;
        std::vector<char> data;
        if (!m_records.Next(&type, &data)) {
            return false;
        }
        // Any other record is put back so that the main loop still sees it; a value that needed
        // more bytes then meets the end, which Bytes and Chars treat as damage.
        if (type != kContinue) {
            m_records.PushBack(type, &data);
            return false;
        }
        m_data.swap(data);
        m_pos = 0;
        return true;
    }
    // Crosses into CONTINUE records as needed, so a value split across two records is still read
    // whole.
    void Bytes(char* out, size_t count) {
        while (count > 0) {
            if (AtRecordEnd() && !NextContinue()) {
                throw Broken{SheetError::Damaged};
            }
            const size_t take = std::min(count, m_data.size() - m_pos);
            if (out) {
                std::memcpy(out, m_data.data() + m_pos, take);
                out += take;
            }
            m_pos += take;
            count -= take;
        }
    }
    quint8 U8() {
        char c;
        Bytes(&c, 1);
        return static_cast<quint8>(c);
    }
    quint16 U16() {
        char b[2];
        Bytes(b, 2);
        return ::U16(b);
    }
    quint32 U32() {
        char b[4];
        Bytes(b, 4);
        return ::U32(b);
    }
    // A null target moves the position without copying.
    void Skip(size_t count) { Bytes(nullptr, count); }

    // `count` characters, one or two bytes each as `high` says; where a
    // record breaks them, the next starts with a new flag byte. Into `out`
    // as UTF-16, or skipped when `out` is null.
    void Chars(size_t count, bool high, std::u16string* out) {
        if (out) {
            out->clear();
            out->reserve(count);
        }
        while (count > 0) {
            if (AtRecordEnd()) {
                if (!NextContinue()) {
                    throw Broken{SheetError::Damaged};
                }
                // At each break the first byte of the CONTINUE record sets the width of the
                // remaining characters, which may differ from the width before it.
                high = (U8() & 0x01) != 0;
                continue;
            }
            const size_t width = high ? 2 : 1;
            // Takes as many whole characters as the current record holds: 7 bytes left at two
            // bytes each gives 3.
            const size_t fit = std::min(count, (m_data.size() - m_pos) / width);
            if (fit == 0) {
                throw Broken{SheetError::Damaged};  // half a character before the break
            }
            if (out) {
                const char* at = m_data.data() + m_pos;
                for (size_t i = 0; i < fit; ++i) {
                    // Two-byte characters are UTF-16 code units, and a one-byte character becomes
                    // the unit of the same value.
                    out->push_back(high ? static_cast<char16_t>(::U16(at + 2 * i))
                                        : static_cast<char16_t>(static_cast<quint8>(at[i])));
                }
            }
            m_pos += fit * width;
            count -= fit;
        }
    }

    // An XLUnicodeString (a 16-bit length): its text as UTF-8, or
    // TextTooLong past what a cell may hold (the characters are not read).
    SheetError Text(std::string* utf8) {
        // Flag 0x08 adds a count of rich-text runs and flag 0x04 a size of extended data; both are
        // read so that their bytes after the characters can be skipped.
        const quint16 count = U16();
        const quint8 flags = U8();
        // The length is checked before any character is read, so on TextTooLong the characters and
        // the bytes after them stay unread.
        if (count > kMaxCellChars) {
            return SheetError::TextTooLong;
        }
        size_t runs = 0;
        size_t extended = 0;
        if (flags & 0x08) {
            runs = U16();
        }
        if (flags & 0x04) {
            extended = U32();
        }
        Chars(count, (flags & 0x01) != 0, &m_chars);
        // Each rich-text run is 4 bytes; run formatting and extended data are dropped.
        Skip(runs * 4 + extended);
        *utf8 = QString::fromUtf16(m_chars.data(), static_cast<qsizetype>(m_chars.size()))
                    .toStdString();
        return SheetError::None;
    }

private:
    Records& m_records;
    std::vector<char> m_data;
    size_t m_pos = 0;
    std::u16string m_chars;
};

// The shared strings, as UTF-8 one after another. A string longer than a
// cell may hold is kept as a mark, never built.
class SharedStrings {
public:
    // Gets the SST record's data and reads on into its CONTINUE records; the first other record is
    // left pushed back for ReadGlobals.
    void Read(Records& records, std::vector<char> first) {
        Continued in(records, std::move(first));
        in.Skip(4);  // the count of uses
        // The number of distinct strings, which bounds the indexes Get can serve.
        const quint32 unique = in.U32();
        std::u16string chars;
        for (quint32 i = 0; i < unique; ++i) {
            // A table that ends early is read as far as it goes.
            if (in.AtRecordEnd() && !in.NextContinue()) {
                break;
            }
            const quint16 count = in.U16();
            const quint8 flags = in.U8();
            const size_t runs = (flags & 0x08) ? in.U16() : 0;
            const size_t extended = (flags & 0x04) ? in.U32() : 0;
            // An over-long string is still stepped over character by character, so that the next
            // string starts in the right place, but nothing is stored for it.
            const bool tooLong = count > kMaxCellChars;
            in.Chars(count, (flags & 0x01) != 0, tooLong ? nullptr : &chars);
            in.Skip(runs * 4 + extended);
            m_tooLong.push_back(tooLong);
            if (!tooLong) {
                m_text += QString::fromUtf16(chars.data(), static_cast<qsizetype>(chars.size()))
                              .toStdString();
            }
            // Each string's end offset in m_text: index i spans m_ends[i-1] to m_ends[i], and an
            // over-long string has zero length.
            m_ends.push_back(m_text.size());
        }
    }
    // The text of string `index`; TextTooLong or Damaged when it cannot be had.
    SheetError Get(quint32 index, std::string_view* text) const {
        // An index past the strings read, as after a table that ended early, is damage.
        if (index >= m_ends.size()) {
            return SheetError::Damaged;
        }
        if (m_tooLong[index]) {
            return SheetError::TextTooLong;
        }
        const size_t begin = index == 0 ? 0 : m_ends[index - 1];
        *text = std::string_view(m_text).substr(begin, m_ends[index] - begin);
        return SheetError::None;
    }

private:
    // All strings back to back in one buffer instead of one allocation per string.
    std::string m_text;
    std::vector<size_t> m_ends;
    std::vector<bool> m_tooLong;
};

// offset is the stream position of the sheet's BOF record; hidden is true for any non-zero
// visibility state.
struct SheetEntry {
    QString name;
    quint32 offset = 0;
    bool hidden = false;
};

// from1904 switches the day count. xfFormats holds the number format of each cell format in the
// order of their XF records, and xfShapes is filled from it once the globals are read.
struct Globals {
    bool from1904 = false;
    std::map<int, NumberShape> formats;  // custom number formats by number
    std::vector<int> xfFormats;          // the number format of each cell format
    std::vector<NumberShape> xfShapes;
    std::vector<SheetEntry> sheets;
    SharedStrings shared;
};

// A sheet's name: an 8-bit length, a flag byte, its characters.
QString ShortText(const std::vector<char>& data, size_t at) {
    // The name must lie within this one record, since it does not continue.
    if (at + 2 > data.size()) {
        throw Broken{SheetError::Damaged};
    }
    const size_t count = static_cast<quint8>(data[at]);
    const bool high = (data[at + 1] & 0x01) != 0;
    at += 2;
    if (at + count * (high ? 2 : 1) > data.size()) {
        throw Broken{SheetError::Damaged};
    }
    QString name;
    for (size_t i = 0; i < count; ++i) {
        name +=
            high ? QChar(U16(data.data() + at + 2 * i)) : QChar(static_cast<quint8>(data[at + i]));
    }
    return name;
}

// Fixed-size fields are checked against the record's length before they are read.
void Need(const std::vector<char>& data, size_t bytes) {
    if (data.size() < bytes) {
        throw Broken{SheetError::Damaged};
    }
}

SheetError ReadGlobals(Records& records, Globals* globals) {
    quint16 type = 0;
    std::vector<char> data;
    // The stream must start with a BOF record of at least 4 bytes.
    if (!records.Next(&type, &data) || type != kBof || data.size() < 4) {
        return SheetError::Damaged;
    }
    if (U16(data.data()) != kBiff8) {
        return SheetError::NotWorkbook;  // an older Excel: FreeXL reads those
    }
    // Reads the records of the globals up to their EOF; a FILEPASS means the workbook is encrypted
    // and nothing after it can be read.
    while (records.Next(&type, &data)) {
        switch (type) {
            case kEof:
                return SheetError::None;
            case kFilePass:
                return SheetError::Encrypted;
            case kDateMode:
                Need(data, 2);
                globals->from1904 = U16(data.data()) != 0;
                break;
            case kFormat: {
                Need(data, 2);
                const int id = U16(data.data());
                // The format code follows the 2-byte id and may go on in CONTINUE records; a code
                // too long for a cell gets no entry, and its id falls back to BuiltInFormatShape.
                std::vector<char> rest(data.begin() + 2, data.end());
                Continued in(records, std::move(rest));
                std::string code;
                if (in.Text(&code) == SheetError::None) {
                    globals->formats[id] = FormatCodeShape(QString::fromStdString(code));
                }
                break;
            }
            case kXf:
                Need(data, 4);
                // XF records come in order, so a cell's XF index is its position in this list.
                globals->xfFormats.push_back(U16(data.data() + 2));
                break;
            case kBoundSheet:
                Need(data, 8);
                // Worksheets only; charts and macro sheets hold no rows.
                if (static_cast<quint8>(data[5]) == 0) {
                    globals->sheets.push_back(
                        {ShortText(data, 6), U32(data.data()), (data[4] & 0x03) != 0});
                }
                break;
            case kSst:
                globals->shared.Read(records, std::move(data));
                break;
            default:
                break;
        }
    }
    return SheetError::Damaged;  // no end of the globals
}

// An RK packs a number into 30 bits: with bit 1 set they are a signed integer, otherwise the top
// 30 bits of a double, and bit 0 divides the result by 100. 0x1F6 is the integer 125, and 0x1F7 is
// 1.25.
double RkValue(quint32 rk) {
    double value;
    if (rk & 0x02) {
        value = static_cast<double>(static_cast<qint32>(rk) >> 2);
    } else {
        const quint64 bits = static_cast<quint64>(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

// Codes not listed read as #N/A.
QString ErrorText(quint8 code) {
    switch (code) {
        case 0x00:
            return QStringLiteral("#NULL!");
        case 0x07:
            return QStringLiteral("#DIV/0!");
        case 0x0F:
            return QStringLiteral("#VALUE!");
        case 0x17:
            return QStringLiteral("#REF!");
        case 0x1D:
            return QStringLiteral("#NAME?");
        case 0x24:
            return QStringLiteral("#NUM!");
        case 0x2A:
            return QStringLiteral("#N/A");
        default:
            return QStringLiteral("#N/A");
    }
}

// Turns the records of one sheet, from its BOF to its EOF, into row texts. m_total follows the
// rows expected for progress, and a formula with a text result waits for the STRING record that
// follows it.
class SheetCells {
public:
    SheetCells(Records& records, const Globals& globals, RowWriter& writer)
        : m_records(records), m_globals(globals), m_writer(writer), m_row(writer) {}

    SheetError Read() {
        quint16 type = 0;
        std::vector<char> data;
        // The records must start at the sheet's own BOF, which the seek in StreamBiffSheet
        // reaches.
        if (!m_records.Next(&type, &data) || type != kBof) {
            return SheetError::Damaged;
        }
        while (m_records.Next(&type, &data)) {
            const SheetError error = Record(type, data);
            if (error == SheetError::Cancelled) {  // the sheet's end
                m_row.Flush();
                m_writer.Progress(m_total, m_total);
                return SheetError::None;
            }
            if (error != SheetError::None) {
                return error;
            }
        }
        return SheetError::Damaged;  // no end of the sheet
    }

private:
    // A cell's XF index picks its shape, and an index past the cell formats reads as a plain
    // number.
    QString NumberText(int xf, double value) const {
        const NumberShape shape = xf >= 0 && static_cast<size_t>(xf) < m_globals.xfShapes.size()
                                      ? m_globals.xfShapes[static_cast<size_t>(xf)]
                                      : NumberShape::Number;
        return SerialCellText(value, shape, m_globals.from1904);
    }

    // Starts a cell at row and column; false when it is not wanted.
    bool Place(int row, int column, SheetError* error) {
        // A false Start ends the sheet as damaged.
        if (!m_row.Start(row)) {
            *error = SheetError::Damaged;  // rows out of their order
            return false;
        }
        // Progress goes out once per block of 512 rows, and the total grows when cells pass the
        // DIMENSIONS figure: row 1030 is block 2 and reports 1030 of max(total, 1030).
        if (row / kProgressEvery != m_reported) {
            m_reported = row / kProgressEvery;
            m_total = std::max(m_total, row);
            m_writer.Progress(row, m_total);
        }
        // An unwanted column is skipped, but its row has still gone through the order check and
        // progress.
        return m_writer.Wants(column);
    }

    SheetError Record(quint16 type, std::vector<char>& data) {
        SheetError error = SheetError::None;
        switch (type) {
            case kEof:
                return SheetError::Cancelled;
            case kDimensions:
                Need(data, 8);
                // The row bound at offset 4 is held to 1 << 20 before it becomes the progress
                // total.
                m_total = static_cast<int>(std::min<quint32>(U32(data.data() + 4), 1 << 20));
                m_writer.Progress(0, m_total);
                break;
            case kLabelSst: {
                // LABELSST holds row, column and XF, then a 32-bit index into the shared strings
                // at offset 6.
                Need(data, 10);
                if (Place(U16(data.data()), U16(data.data() + 2), &error)) {
                    std::string_view text;
                    error = m_globals.shared.Get(U32(data.data() + 6), &text);
                    if (error == SheetError::None) {
                        m_row.Set(U16(data.data() + 2), std::string(text));
                    }
                }
                break;
            }
            case kLabel:
            case kRString: {
                Need(data, 6);
                const int row = U16(data.data());
                const int column = U16(data.data() + 2);
                // LABEL and RSTRING hold their text after 6 bytes of row, column and XF; the text
                // may go on in CONTINUE records.
                std::vector<char> rest(data.begin() + 6, data.end());
                // Built before Place, so for an unwanted column the text is never read, and the
                // main loop later passes over any CONTINUE records of it as unknown records.
                Continued in(m_records, std::move(rest));
                if (Place(row, column, &error)) {
                    std::string text;
                    error = in.Text(&text);
                    m_row.Set(column, std::move(text));
                }
                break;
            }
            case kNumber: {
                // NUMBER holds row, column and XF, then an 8-byte little-endian double at offset
                // 6.
                Need(data, 14);
                double value;
                std::memcpy(&value, data.data() + 6, sizeof value);
                value = qFromLittleEndian(value);
                if (Place(U16(data.data()), U16(data.data() + 2), &error)) {
                    m_row.Set(U16(data.data() + 2),
                              NumberText(U16(data.data() + 4), value).toStdString());
                }
                break;
            }
            case kRk:
                Need(data, 10);
                if (Place(U16(data.data()), U16(data.data() + 2), &error)) {
                    m_row.Set(U16(data.data() + 2),
                              NumberText(U16(data.data() + 4), RkValue(U32(data.data() + 6)))
                                  .toStdString());
                }
                break;
            case kMulRk: {
                Need(data, 6);
                const int row = U16(data.data());
                const int first = U16(data.data() + 2);
                // MULRK holds row and first column, then 6 bytes per cell (XF and RK), then a
                // last-column word; 3 cells make 24 bytes, and (24 - 6) / 6 = 3. The loop stops at
                // the first error.
                const size_t count = (data.size() - 6) / 6;
                for (size_t i = 0; i < count && error == SheetError::None; ++i) {
                    const char* at = data.data() + 4 + 6 * i;
                    const int column = first + static_cast<int>(i);
                    if (Place(row, column, &error)) {
                        m_row.Set(column, NumberText(U16(at), RkValue(U32(at + 2))).toStdString());
                    }
                }
                break;
            }
            case kBoolErr:
                Need(data, 8);
                if (Place(U16(data.data()), U16(data.data() + 2), &error)) {
                    // Byte 6 is the value, and byte 7 says whether it is an error code or a
                    // boolean.
                    const quint8 value = static_cast<quint8>(data[6]);
                    m_row.Set(
                        U16(data.data() + 2),
                        (data[7] ? ErrorText(value) : BoolCellText(value != 0)).toStdString());
                }
                break;
            case kFormula: {
                Need(data, 14);
                const int row = U16(data.data());
                const int column = U16(data.data() + 2);
                const char* result = data.data() + 6;
                // A new formula drops any text result still waiting, so a STRING record pairs only
                // with the formula just before it.
                m_pendingString = false;
                if (!Place(row, column, &error)) {
                    break;
                }
                // The 8-byte result is a double unless its last two bytes are 0xFFFF. Then byte 0
                // gives the kind (0 text, 1 boolean, 2 error) with the value in byte 2, and any
                // other kind, such as an empty result, sets nothing.
                if (U16(result + 6) != 0xFFFF) {
                    double value;
                    std::memcpy(&value, result, sizeof value);
                    value = qFromLittleEndian(value);
                    m_row.Set(column, NumberText(U16(data.data() + 4), value).toStdString());
                } else if (result[0] == 0) {
                    // The text comes in the STRING record that follows.
                    m_pendingString = true;
                    m_pendingColumn = column;
                } else if (result[0] == 1) {
                    m_row.Set(column, BoolCellText(result[2] != 0).toStdString());
                } else if (result[0] == 2) {
                    m_row.Set(column, ErrorText(static_cast<quint8>(result[2])).toStdString());
                }
                break;
            }
            case kString: {
                Continued in(m_records, std::move(data));
                // A STRING with no formula waiting is passed over.
                if (m_pendingString) {
                    std::string text;
                    error = in.Text(&text);
                    if (error == SheetError::None) {
                        m_row.Set(m_pendingColumn, std::move(text));
                    }
                }
                m_pendingString = false;
                break;
            }
            default:
                break;
        }
        return error;
    }

    Records& m_records;
    const Globals& m_globals;
    RowWriter& m_writer;
    RowCells m_row;
    // The expected row count used for progress.
    int m_total = 0;
    // The last block of rows reported; -1 so that the first cell reports.
    int m_reported = -1;
    bool m_pendingString = false;
    // The column of a formula whose text result is still to come in a STRING record.
    int m_pendingColumn = 0;
};

}  // namespace

SheetError StreamBiffSheet(CompoundFile& file, const QString& sheetName, RowWriter& writer) {
    CompoundFile::Stream stream;
    // A compound file without a Workbook stream is not read as an Excel 97-2003 workbook.
    if (!file.OpenStream(QStringLiteral("Workbook"), &stream)) {
        return SheetError::NotWorkbook;
    }
    try {
        Records records(stream);
        Globals globals;
        const SheetError error = ReadGlobals(records, &globals);
        if (error != SheetError::None) {
            return error;
        }
        // Each cell format's number format is resolved once, and a custom format of the workbook
        // wins over the built-in meaning of the same id.
        for (int format : globals.xfFormats) {
            const auto custom = globals.formats.find(format);
            globals.xfShapes.push_back(
                custom != globals.formats.end() ? custom->second : BuiltInFormatShape(format));
        }
        QStringList names;
        for (const SheetEntry& sheet : globals.sheets) {
            names << sheet.name;
        }
        // The list holds worksheets only, in the order of globals.sheets, so the index picks the
        // entry directly.
        const int index = FindSheet(names, sheetName);
        if (index < 0) {
            return SheetError::NoSheet;
        }
        const SheetEntry& sheet = globals.sheets[static_cast<size_t>(index)];
        // A BOF offset at or past the stream's end is damage, found before any seek.
        if (sheet.offset >= records.Size()) {
            return SheetError::Damaged;
        }
        records.Seek(sheet.offset);
        // The writer learns the sheet's hidden state before the first row.
        writer.Sheet(sheet.hidden, 0);
        return SheetCells(records, globals, writer).Read();
    } catch (const Broken& broken) {
        return broken.error;
    } catch (const std::bad_alloc&) {
        return SheetError::TooLarge;
    }
}
