/*
 * Parses a workbook in a child process and sends the chosen sheet back to the parent over the
 * child's standard output, as the tagged little-endian stream that xls_reader.h describes. On the
 * child side, StreamSheet reads an Excel 97 file through FreeXL and StreamZipSheet reads a
 * zip-based workbook in process. Both write progress and row records through StreamWriter, which
 * buffers bytes and flushes them to the pipe. On the parent side, ReadThroughHelper starts the
 * program that HelperPath finds and pulls records through StreamReader. StreamReader feeds rows
 * into a TableBuilder and numbers shared texts in the same arrival order the writer used. A stream
 * that ends without an end record, or a helper that exits abnormally, gives a damaged-file error.
 */
#include "xls_reader.h"

#include <freexl.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QtEndian>

#include "sheet_table_builder.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace sheet_detail;

namespace {

// Owns a FreeXL handle so that every early return in StreamSheet closes the workbook. Out gives
// freexl_open the slot to fill, and the destructor closes the handle only if opening set it.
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

// Only two FreeXL codes get their own error; any other failure is reported as a damaged file.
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
    // INT and DOUBLE cells are formatted into scratch, so the returned view stays valid only until
    // the next call with the same scratch. Text, date, datetime and time cells point at FreeXL's
    // own string. A null pointer or any other cell type gives an empty view.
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
            return cell.value.text_value ? std::string_view(cell.value.text_value)
                                         : std::string_view();
        default:
            return {};
    }
}

// Gathers records and hands them to the pipe a batch at a time, so that the
// parent can work on rows while later ones are parsed.
class StreamWriter {
public:
    // Does not own `out`. The destructor's Flush writes whatever is still buffered, which is how
    // StreamSheet's closing progress record and StreamZipSheet's last rows reach the pipe.
    explicit StreamWriter(std::FILE* out) : m_out(out) {}
    ~StreamWriter() { Flush(); }
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    void Tag(char tag) { m_bytes.push_back(tag); }
    // Always four bytes, the width StreamReader::Number reads back.
    void Number(qint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        m_bytes.append(bytes, sizeof bytes);
    }
    // The length goes first, so the reader knows how many bytes to take before the next cell; no
    // terminator follows.
    void Text(std::string_view text) {
        Number(static_cast<qint32>(text.size()));
        m_bytes.append(text);
    }
    // Size, Truncate and Patch let StreamSheet write a row's cells first, then cut trailing empty
    // cells and fill in the cell count it reserved at the row's start.
    size_t Size() const { return m_bytes.size(); }
    void Truncate(size_t size) { m_bytes.resize(size); }
    void Patch(size_t at, qint32 value) { qToLittleEndian(value, m_bytes.data() + at); }
    // The fflush pushes the bytes into the pipe now, not only when stdio's own buffer fills, so
    // the parent sees progress promptly.
    void Flush() {
        std::fwrite(m_bytes.data(), 1, m_bytes.size(), m_out);
        std::fflush(m_out);
        m_bytes.clear();
    }

private:
    std::FILE* m_out;
    std::string m_bytes;
};

// The helper sits beside the program; a build tree keeps it in its own folder.
QString HelperPath() {
    // The copy beside the running program wins. Without a QCoreApplication instance, or without
    // that file, the path fixed at build time is used.
    const QString name = QStringLiteral("kelvo-xls-reader");
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        if (QFile::exists(beside)) {
            return beside;
        }
    }
    return QStringLiteral(KELVO_XLS_READER_BUILD_PATH);
}

// Reads the helper's stream as it arrives. While it waits it asks `poll`
// whether to go on; a helper silent for too long is taken as stuck.
class StreamReader {
public:
    // Holds the process by reference, so the reader must not outlive it. `poll` is called only
    // while Wait finds no output, about once per kPollMs.
    StreamReader(QProcess& process, std::function<bool()> poll)
        : m_process(process), m_poll(std::move(poll)) {}

    // Set only when poll said stop, so the caller can tell cancellation from a broken or silent
    // helper.
    bool Cancelled() const { return m_cancelled; }

    // False when the helper ended, broke the stream or was stopped before
    // `bytes` came.
    bool Need(qint64 bytes) { return m_buffer.size() - m_pos >= bytes || Wait(bytes); }
    bool Tag(char* tag) {
        if (!Need(1)) {
            return false;
        }
        *tag = m_buffer[m_pos++];
        return true;
    }
    bool Number(qint32* value) {
        if (!Need(4)) {
            return false;
        }
        *value = qFromLittleEndian<qint32>(m_buffer.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    // One row record's cells into the table.
    bool Row(TableBuilder* builder) {
        // A negative count or one above 65536 is refused as a broken stream before the builder
        // starts a row.
        qint32 count = 0;
        if (!Number(&count) || count < 0 || count > 65536) {
            return false;
        }
        builder->BeginRow();
        // Cell i goes to column i. Each cell starts with a kind number whose meaning is set by
        // kNewSharedText.
        for (qint32 i = 0; i < count; ++i) {
            qint32 kind = 0;
            if (!Number(&kind)) {
                return false;
            }
            QString text;
            // A new shared text is stored even if its column is unwanted, because later cells may
            // refer to it by number.
            if (kind == xls_reader::kNewSharedText) {
                if (!Text(&text)) {
                    return false;
                }
                m_shared.push_back(text);
            } else if (kind < xls_reader::kNewSharedText) {
                // Example: kind -1 is a new text, kind -2 gives number -1 - 1 + 2 = 0 (the first
                // stored text), and kind -5 gives number 3. A number past the texts stored so far
                // means the stream is broken.
                const qint64 number = static_cast<qint64>(xls_reader::kNewSharedText) - 1 - kind;
                if (number >= static_cast<qint64>(m_shared.size())) {
                    return false;
                }
                text = m_shared[static_cast<size_t>(number)];
            } else if (!Text(kind, builder->WantsColumn(i) ? &text : nullptr)) {
                return false;
            }
            // Empty cells are never set, so the builder sees them as absent.
            if (!text.isEmpty()) {
                builder->SetCell(i, std::move(text));
            }
        }
        builder->EndRow();
        return true;
    }

private:
    // A text of `length` bytes into `text`, or skipped when `text` is null.
    bool Text(qint32 length, QString* text) {
        // Lengths are capped at 1 << 24 bytes, so a corrupt length cannot make Need wait for or
        // buffer an unbounded amount.
        if (length < 0 || length > (1 << 24) || !Need(length)) {
            return false;
        }
        // A zero length assigns nothing and leaves the caller's empty QString as it was.
        if (text && length > 0) {
            *text = QString::fromUtf8(m_buffer.constData() + m_pos, length);
        }
        m_pos += length;
        return true;
    }
    // A length and that many bytes.
    bool Text(QString* text) {
        qint32 length = 0;
        return Number(&length) && Text(length, text);
    }

    // Loops until `bytes` unread bytes are buffered. The consumed front is dropped first, so the
    // buffer holds only the unread tail plus new output. New output restarts the silence timer,
    // and a finished helper gets one last read of what it left in the pipe. Otherwise poll is
    // asked whether to go on, and after more than two minutes without output the helper is given
    // up.
    bool Wait(qint64 bytes) {
        QElapsedTimer silence;
        silence.start();
        while (m_buffer.size() - m_pos < bytes) {
            if (m_pos > 0) {
                m_buffer.remove(0, m_pos);
                m_pos = 0;
            }
            // Output that QProcess already holds is taken without waiting; otherwise the wait
            // lasts at most kPollMs.
            if (m_process.bytesAvailable() > 0 || m_process.waitForReadyRead(kPollMs)) {
                m_buffer += m_process.readAllStandardOutput();
                silence.restart();
                continue;
            }
            // A process that has ended can still have output in the pipe, so it is read once more
            // before the result is decided.
            if (m_process.state() == QProcess::NotRunning) {
                m_buffer += m_process.readAllStandardOutput();
                return m_buffer.size() - m_pos >= bytes;
            }
            if (!m_poll()) {
                m_cancelled = true;
                return false;
            }
            // The timer restarts only on output, so poll calls alone do not keep a stuck helper
            // alive.
            if (silence.elapsed() > kSilenceLimitMs) {
                return false;
            }
        }
        return true;
    }

    static constexpr int kPollMs = 100;
    static constexpr qint64 kSilenceLimitMs = 120 * 1000;
    QProcess& m_process;
    std::function<bool()> m_poll;
    bool m_cancelled = false;
    // Shared texts in arrival order; entry n is the text the writer repeats as kNewSharedText - 1
    // - n.
    std::vector<QString> m_shared;
    QByteArray m_buffer;
    // Index of the first unread byte in m_buffer, reset to 0 whenever Wait trims the consumed
    // front.
    qint64 m_pos = 0;
};

}  // namespace

namespace xls_reader {

SheetError StreamSheet(const QString& path, const QString& sheetName, std::FILE* out) {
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
        // A null name becomes an empty entry, so positions in names still match FreeXL's sheet
        // indexes.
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
    StreamWriter writer(out);
    QByteArray scratch;
    // Texts of the workbook's shared-string table go over once; a repeat is
    // sent as its number.
    std::unordered_map<std::string, qint32> shared;
    const int total = static_cast<int>(rows);
    // Columns past the header's are never taken, so they are not read either
    // (the rule of TableBuilder::Width).
    int width = columns;
    // Once the first non-blank row is written, width shrinks to that row's filled count. Example:
    // on a sheet 20 columns wide whose first non-blank row ends at column 5, only columns 0 to 4
    // are read after that.
    bool headerSeen = false;
    for (unsigned int r = 0; r < rows; ++r) {
        // Before row 0 and before each row that is a multiple of kProgressEvery, a record says how
        // many rows came before it out of total. It is flushed at once, so the parent can report
        // progress and receive the rows already written.
        if (r % kProgressEvery == 0) {
            writer.Tag(kProgressTag);
            writer.Number(static_cast<qint32>(r));
            writer.Number(total);
            writer.Flush();
        }
        // The row's start is kept so a blank row can be cut back to nothing. The zero after the
        // tag holds the place of the cell count.
        const size_t start = writer.Size();
        writer.Tag(kRowTag);
        writer.Number(0);
        // end is the buffer size just after the last non-empty cell, and filled is that cell's
        // index plus one.
        size_t end = start;
        int filled = 0;
        for (int c = 0; c < width; ++c) {
            FreeXL_CellValue cell;
            rc = freexl_get_cell_value(handle.Get(), r, static_cast<unsigned short>(c), &cell);
            if (rc != FREEXL_OK) {
                return SheetError::Damaged;
            }
            const std::string_view text = FreeXlCellText(cell, &scratch);
            // Only shared-string cells are deduplicated. Each distinct text gets the next number
            // (0, 1, 2, ...) in first-seen order, the same order StreamReader stores them in.
            if (cell.type == FREEXL_CELL_SST_TEXT && !text.empty()) {
                // shared.size() is evaluated before the insertion, so a new key gets the count of
                // texts seen before it.
                const auto [it, added] = shared.try_emplace(std::string(text), shared.size());
                if (added) {
                    writer.Number(xls_reader::kNewSharedText);
                    writer.Text(text);
                } else {
                    // Example: the text numbered 2 goes out as -1 - 1 - 2 = -4.
                    writer.Number(xls_reader::kNewSharedText - 1 - it->second);
                }
            } else {
                writer.Text(text);
            }
            if (!text.empty()) {
                filled = c + 1;
                end = writer.Size();
            }
        }
        // With no text at all, the row and its tag are removed, since the stream leaves blank rows
        // out.
        if (filled == 0) {
            writer.Truncate(start);  // a blank row
            continue;
        }
        // Trailing empty cells are cut, and filled is patched one byte after the tag as the cell
        // count. Example: cells "a", "", "b", "" give filled 3, and the fourth cell's bytes are
        // dropped.
        writer.Truncate(end);
        writer.Patch(start + 1, filled);
        if (!headerSeen) {
            headerSeen = true;
            width = filled;
        }
    }
    // The closing record says total of total; the writer's destructor flushes it on return.
    writer.Tag(kProgressTag);
    writer.Number(total);
    writer.Number(total);
    return SheetError::None;
}

// Unlike StreamSheet, the whole workbook is parsed into a table first, with progress records
// flushed from ReadZipInProcess's callback. Rows are written only after that. A file that cannot
// be opened returns Unreadable before anything is written.
SheetError StreamZipSheet(const QString& path, const QString& sheetName, std::FILE* out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return SheetError::Unreadable;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    StreamWriter writer(out);
    SheetTable table;
    const SheetError error =
        ReadZipInProcess(bytes, sheetName, &table, [&writer](int done, int total) {
            writer.Tag(kProgressTag);
            writer.Number(done);
            writer.Number(total);
            writer.Flush();
            // The callback always returns true, so the helper never cancels itself; stopping is
            // left to the parent.
            return true;
        });
    if (error != SheetError::None) {
        return error;
    }
    // Repeated texts go over once, as from the shared-string table of .xls.
    QHash<QString, qint32> shared;
    // Every non-empty text goes through the shared table, not only those from a shared-string
    // table. Empty cells go out as a zero-length text, and each row keeps all the cells the table
    // holds.
    const auto putRow = [&](const QStringList& cells) {
        writer.Tag(kRowTag);
        writer.Number(static_cast<qint32>(cells.size()));
        for (const QString& cell : cells) {
            if (cell.isEmpty()) {
                writer.Number(0);
                continue;
            }
            const auto it = shared.constFind(cell);
            if (it != shared.constEnd()) {
                writer.Number(kNewSharedText - 1 - it.value());
                continue;
            }
            // The number given is the count before insertion, so texts are numbered 0, 1, 2, ...
            // in first-seen order, matching StreamReader's m_shared.
            shared.insert(cell, static_cast<qint32>(shared.size()));
            const QByteArray text = cell.toUtf8();
            writer.Number(kNewSharedText);
            writer.Text(std::string_view(text.constData(), static_cast<size_t>(text.size())));
        }
    };
    // The header goes first, as an ordinary row, and only when it is present.
    if (!table.header.isEmpty()) {
        putRow(table.header);
    }
    for (const QStringList& row : table.rows) {
        putRow(row);
        // Rows are flushed once more than 1 MiB has gathered, not one by one; the rest goes out
        // with the writer's destructor.
        if (writer.Size() > (1 << 20)) {
            writer.Flush();
        }
    }
    return SheetError::None;
}

// Standard error is discarded and only stdout is read. The loop takes one record at a time:
// progress is passed on, rows go into the builder, and an end record carries the helper's own
// SheetError. Anything else, including a read that fails mid-record, leaves the result Damaged.
SheetError ReadThroughHelper(const QString& path, const QString& sheetName, SheetTable* table,
                             const SheetProgress& progress, Format format) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments{path, sheetName};
    if (format == Format::Zip) {
        arguments << QString::fromLatin1(kZipArgument);
    }
    process.start(HelperPath(), arguments, QIODevice::ReadOnly);
    // Failing to start the helper is reported as having no reader.
    if (!process.waitForStarted(-1)) {
        return SheetError::NoReader;
    }
    int done = 0;
    int total = 0;
    // The reader's poll reports the latest done and total, so the user can cancel even while the
    // helper is silent.
    StreamReader stream(process, [&] { return ReportProgress(progress, done, total); });
    SheetError result = SheetError::Damaged;
    char tag = 0;
    TableBuilder builder(table);
    while (stream.Tag(&tag)) {
        qint32 a = 0;
        qint32 b = 0;
        if (tag == kProgressTag && stream.Number(&a) && stream.Number(&b)) {
            done = a;
            total = b;
            if (!ReportProgress(progress, done, total)) {
                result = SheetError::Cancelled;
                break;
            }
        } else if (tag == kRowTag && stream.Row(&builder)) {
            continue;
        } else if (tag == kEndTag && stream.Number(&a) && a >= 0 &&
                   a <= static_cast<qint32>(SheetError::Cancelled)) {
            // The number has already been checked to lie between 0 and Cancelled before it is cast
            // to SheetError.
            result = static_cast<SheetError>(a);
            break;
        } else {
            break;  // a stream cut short: the helper died on the file
        }
    }
    // A cancel seen inside Wait overrides whatever result the loop reached.
    if (stream.Cancelled()) {
        result = SheetError::Cancelled;
    }
    // A helper still running after a result other than None is killed. On success it is waited
    // for, so its exit status can be read.
    if (process.state() != QProcess::NotRunning) {
        if (result != SheetError::None) {
            process.kill();
        }
        process.waitForFinished(-1);
    }
    // A clean end record still counts as damage if the helper then crashed or exited with a
    // non-zero code.
    if (result == SheetError::None &&
        (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)) {
        result = SheetError::Damaged;
    }
    return result;
}

}  // namespace xls_reader
