/*
 * Reads one sheet of a workbook file into a SheetTable by running a separate helper program and
 * decoding its binary answer. ReadSheet screens the file and starts ReadThroughHelper only when
 * its first bytes carry a compound-file or zip signature. ReadThroughHelper dispatches the
 * helper's tagged records. StreamReader pulls bytes from the process on demand, polls for
 * cancellation while waiting, and turns row records into cells that TableBuilder assembles. On any
 * error the table is cleared, and every failure except a cancellation carries a user-facing
 * message.
 */
#include "sheet_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>

namespace {

using namespace sheet_stream;

// An import workbook of a few hundred thousand rows stays far below this.
constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

// The user-facing reason for each error; None and Cancelled give empty text, since neither is
// reported with a message.
QString ReasonText(SheetError error, const QString& sheetName) {
    switch (error) {
        case SheetError::Missing:
            return QStringLiteral("文件不存在。");
        case SheetError::Unreadable:
            return QStringLiteral("文件无法打开，可能正被其他程序占用或没有读取权限。");
        case SheetError::Empty:
            return QStringLiteral("文件是空的。");
        case SheetError::TooLarge:
            return QStringLiteral("文件过大。");
        case SheetError::NotWorkbook:
            return QStringLiteral("文件不是Excel或OpenDocument工作簿。");
        case SheetError::Damaged:
            return QStringLiteral("文件已损坏或不完整。");
        case SheetError::Encrypted:
            return QStringLiteral("文件设有打开密码，请取消密码后再导入。");
        case SheetError::NoSheet:
            return QStringLiteral("工作簿中没有名为“%1”的工作表。").arg(sheetName);
        case SheetError::TextTooLong:
            return QStringLiteral("工作簿中有单元格的文字超过%1个字符。").arg(kMaxCellChars);
        case SheetError::NoReader:
            return QStringLiteral("找不到读取工作簿的程序%1。").arg(QLatin1String(kHelperName));
        case SheetError::None:
        case SheetError::Cancelled:
            break;
    }
    return {};
}

SheetReadResult Failure(SheetError error, const QString& path, const QString& sheetName) {
    SheetReadResult result;
    result.error = error;
    // A cancellation comes from the user, so it carries no message; the error code alone tells the
    // caller.
    if (error != SheetError::Cancelled) {
        result.message = QStringLiteral("无法读取文件“%1”：%2")
                             .arg(QDir::toNativeSeparators(path), ReasonText(error, sheetName));
    }
    return result;
}

// With no callback the read goes on; otherwise a false answer asks it to stop.
bool ReportProgress(const SheetProgress& progress, int done, int total) {
    return !progress || progress(done, total);
}

// Turns the rows of a sheet into a SheetTable: the first row with any text is
// the header, cells past the header's columns are dropped.
class TableBuilder {
public:
    explicit TableBuilder(SheetTable* table) : m_table(table) {}

    void BeginRow() { m_row.clear(); }
    // Only columns before the header's width are kept once the header exists.
    bool WantsColumn(int column) const { return m_width < 0 || column < m_width; }
    void SetCell(int column, QString text) {
        // Empty texts never create a cell, so a row whose cells are all empty stays empty and
        // EndRow drops it.
        if (text.isEmpty() || !WantsColumn(column)) {
            return;
        }
        if (m_row.size() <= column) {
            m_row.resize(column + 1);
        }
        m_row[column] = std::move(text);
    }
    void EndRow() {
        if (m_row.isEmpty()) {
            return;
        }
        // The first non-empty row becomes the header and fixes the width at one past its last
        // non-empty column. Example: header cells at columns 0 and 3 give width 4; a later row
        // with cells at 1 and 5 keeps 1, drops 5 and is padded to 4 entries.
        if (m_width < 0) {
            m_width = static_cast<int>(m_row.size());
            m_table->header = m_row;
            return;
        }
        m_row.resize(m_width);
        m_table->rows.push_back(m_row);
    }

private:
    SheetTable* m_table;
    QStringList m_row;
    int m_width = -1;
};

// Reads the helper's stream as it arrives. While it waits it asks `poll`
// whether to go on; a helper silent for too long is taken as stuck.
class StreamReader {
public:
    StreamReader(QProcess& process, std::function<bool()> poll)
        : m_process(process), m_poll(std::move(poll)) {}

    bool Cancelled() const { return m_cancelled; }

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
        *value = GetNumber(m_buffer.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    // One row record's cells into the table.
    bool Row(TableBuilder* builder) {
        qint32 count = 0;
        // A cell count outside 0..kMaxColumns means the stream is broken.
        if (!Number(&count) || count < 0 || count > kMaxColumns) {
            return false;
        }
        builder->BeginRow();
        qint32 previous = -1;
        for (qint32 i = 0; i < count; ++i) {
            qint32 column = 0;
            qint32 kind = 0;
            // Columns must rise strictly within a row and stay below kMaxColumns, so no cell is
            // written twice.
            if (!Number(&column) || column <= previous || column >= kMaxColumns || !Number(&kind)) {
                return false;
            }
            previous = column;
            QString text;
            // kNewSharedText brings a text that is also appended to the shared list. A kind below
            // it refers back to that list, and any larger kind is the byte length of a text that
            // follows.
            if (kind == kNewSharedText) {
                if (!Text(&text)) {
                    return false;
                }
                m_shared.push_back(text);
            } else if (kind < kNewSharedText) {
                // References count down from just below kNewSharedText: one below is shared text
                // 0, two below is text 1. The sum is taken in 64 bits so a very negative kind
                // cannot overflow, and an index past the list is rejected.
                const qint64 number = static_cast<qint64>(kNewSharedText) - 1 - kind;
                if (number >= static_cast<qint64>(m_shared.size())) {
                    return false;
                }
                text = m_shared[static_cast<size_t>(number)];
            } else if (!Text(kind, builder->WantsColumn(column) ? &text : nullptr)) {
                return false;
            }
            builder->SetCell(column, std::move(text));
        }
        builder->EndRow();
        return true;
    }

private:
    // False when the helper ended, broke the stream or was stopped before
    // `bytes` came.
    bool Need(qint64 bytes) { return m_buffer.size() - m_pos >= bytes || Wait(bytes); }

    // A text of `length` bytes into `text`, or skipped when `text` is null.
    bool Text(qint32 length, QString* text) {
        // Lengths above kMaxCellBytes are refused before any waiting, so a broken length never
        // makes the buffer grow to receive it.
        if (length < 0 || length > kMaxCellBytes || !Need(length)) {
            return false;
        }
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

    // Consumed bytes are dropped before each read, so the buffer holds only unread data. Every
    // arrival restarts the silence timer, and new output is checked for every kPollMs.
    bool Wait(qint64 bytes) {
        QElapsedTimer silence;
        silence.start();
        while (m_buffer.size() - m_pos < bytes) {
            if (m_pos > 0) {
                m_buffer.remove(0, m_pos);
                m_pos = 0;
            }
            if (m_process.bytesAvailable() > 0 || m_process.waitForReadyRead(kPollMs)) {
                m_buffer += m_process.readAllStandardOutput();
                silence.restart();
                continue;
            }
            // Once the helper has exited, the output it left is taken, and the read succeeds only
            // if that is enough.
            if (m_process.state() == QProcess::NotRunning) {
                m_buffer += m_process.readAllStandardOutput();
                return m_buffer.size() - m_pos >= bytes;
            }
            // The poll runs only while no data arrives; a false answer marks the read as
            // cancelled.
            if (!m_poll()) {
                m_cancelled = true;
                return false;
            }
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
    std::vector<QString> m_shared;
    QByteArray m_buffer;
    qint64 m_pos = 0;
};

// Runs the helper and reads its answer into `table`; `peakKiB` is told the
// helper's peak memory.
SheetError ReadThroughHelper(const QString& path, const QString& sheetName, SheetTable* table,
                             const SheetProgress& progress, qint64* peakKiB) {
    const QString helper = SheetHelperPath();
    if (!QFileInfo(helper).isExecutable()) {
        return SheetError::NoReader;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // stderr is discarded so that stdout carries only the binary stream.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(helper, {path, sheetName}, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        return SheetError::NoReader;
    }
    int done = 0;
    int total = 0;
    // done and total are captured by reference, so a poll during a long wait reports the last
    // progress record received.
    StreamReader stream(process, [&] { return ReportProgress(progress, done, total); });
    // Damaged stands unless an end record says otherwise, so a stream that stops early counts as
    // damage.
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
        } else if (tag == kSheetTag && stream.Number(&a) && stream.Number(&b)) {
            // Only the kHiddenSheet bit of the first number is used; the second is read to keep
            // the stream in step.
            table->hidden = (a & kHiddenSheet) != 0;
        } else if (tag == kRowTag && stream.Row(&builder)) {
            continue;
        } else if (tag == kEndTag && stream.Number(&a) && stream.Number(&b) && a >= 0 &&
                   a < static_cast<qint32>(SheetError::Cancelled)) {
            // Only codes numbered below Cancelled are taken from the helper, so it cannot claim a
            // cancellation; the second number is its peak memory in KiB.
            result = static_cast<SheetError>(a);
            *peakKiB = b;
            break;
        } else {
            break;  // a stream cut short: the helper died on the file
        }
    }
    // A cancel seen while StreamReader waited overrides whatever the loop decided.
    if (stream.Cancelled()) {
        result = SheetError::Cancelled;
    }
    // A helper still running after a failure or cancellation is killed. After a good end record it
    // is left to exit by itself, and in either case it is waited for before returning.
    if (process.state() != QProcess::NotRunning) {
        if (result != SheetError::None) {
            process.kill();
        }
        process.waitForFinished(-1);
    }
    // A good end record counts only if the helper then exits normally with code 0.
    if (result == SheetError::None &&
        (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)) {
        result = SheetError::Damaged;
    }
    return result;
}

}  // namespace

// Tries beside the application, then the build-tree path, and otherwise returns the
// install-directory path unchecked; ReadThroughHelper tests whether it can run.
QString SheetHelperPath() {
    const QString name = QLatin1String(kHelperName);
    // Without an application object there is no application directory to look in.
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        if (QFileInfo(beside).isExecutable()) {
            return beside;
        }
    }
    const QString built = QStringLiteral(KELVO_SHEET_HELPER_BUILD_PATH);
    if (QFileInfo(built).isExecutable()) {
        return built;
    }
    return QDir(QStringLiteral(KELVO_HELPER_INSTALL_DIR)).filePath(name);
}

SheetReadResult ReadSheet(const QString& path, const QString& sheetName, SheetTable* table,
                          const SheetProgress& progress) {
    *table = SheetTable();
    const QFileInfo info(path);
    if (!info.exists()) {
        return Failure(SheetError::Missing, path, sheetName);
    }
    QFile file(path);
    // A directory exists but cannot be opened as a file.
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        return Failure(SheetError::Unreadable, path, sheetName);
    }
    // Tested on the size the file reports, before anything is read.
    if (file.size() > kMaxFileBytes) {
        return Failure(SheetError::TooLarge, path, sheetName);
    }
    const QByteArray head = file.read(8);
    file.close();
    // Fewer than 8 bytes still goes on; only a file with none is Empty.
    if (head.isEmpty()) {
        return Failure(SheetError::Empty, path, sheetName);
    }
    // A compound file (.xls, or an Office file with a password) or a zip
    // (.xlsx, .ods); the helper tells them apart further.
    static const QByteArray compoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    SheetError error = SheetError::NotWorkbook;
    qint64 peakKiB = 0;
    // The helper starts only for a compound-file signature or either of two zip signatures; every
    // other head stays NotWorkbook.
    if (head == compoundMagic || head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
        error = ReadThroughHelper(path, sheetName, table, progress, &peakKiB);
    }
    // Rows read before a failure are discarded, but the helper's peak memory is still reported.
    if (error != SheetError::None) {
        *table = SheetTable();
        SheetReadResult result = Failure(error, path, sheetName);
        result.helperPeakKiB = peakKiB;
        return result;
    }
    SheetReadResult result;
    result.helperPeakKiB = peakKiB;
    return result;
}

// Only an exact, case-sensitive match counts: base name import accepts import.xlsx but not
// import.XLSX or import (1).xlsx.
bool IsImportFileName(const QString& path, const QString& baseName) {
    const QString name = QFileInfo(path).fileName();
    for (const char* suffix : {".xls", ".xlsx", ".ods"}) {
        if (name == baseName + QLatin1String(suffix)) {
            return true;
        }
    }
    return false;
}

// A Qt file-dialog filter whose entries are separated by ;; and list their patterns in
// parentheses.
QString ImportFileFilter() {
    return QStringLiteral(
        "工作簿(*.xls *.xlsx *.ods);;Excel(*.xls);;Excel(*.xlsx);;OpenDocument(*.ods);;"
        "所有文件(*)");
}
