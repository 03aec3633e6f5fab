/*
 * Turns the readers' calls into records collected in m_bytes. Sheet, progress and end records go
 * there at once, while a row's cells gather in m_row and go out as one row record at EndRow. The
 * bytes reach the output on every progress and end record, whenever a batch passes 256 KiB, and on
 * destruction. The first row with a cell fixes the width that Wants allows from then on.
 */
#include "row_writer.h"

#include <cstdio>

using namespace sheet_stream;

namespace {

constexpr size_t kBatchBytes = 256 * 1024;
// Only texts of at most this many bytes are shared, and at most kMaxSharedTexts of them; longer
// texts, and new ones once the table is full, are sent in full each time.
constexpr size_t kMaxSharedLength = 128;
constexpr size_t kMaxSharedTexts = 65536;

}  // namespace

void RowWriter::Number(qint32 value) {
    char bytes[4];
    PutNumber(bytes, value);
    m_bytes.append(bytes, sizeof bytes);
}

void RowWriter::Bytes(std::string_view bytes) {
    m_bytes.append(bytes);
}

void RowWriter::Flush() {
    if (!m_bytes.empty()) {
        std::fwrite(m_bytes.data(), 1, m_bytes.size(), m_out);
        std::fflush(m_out);
        m_bytes.clear();
    }
}

void RowWriter::Sheet(bool hidden, int rows) {
    m_bytes.push_back(kSheetTag);
    Number(hidden ? kHiddenSheet : 0);
    Number(rows);
}

void RowWriter::Progress(int done, int total) {
    m_bytes.push_back(kProgressTag);
    Number(done);
    Number(total);
    Flush();
}

void RowWriter::Cell(int column, std::string_view utf8) {
    // A column not above the row's last one is dropped, so a repeated or backward column keeps its
    // first text.
    if (utf8.empty() || !Wants(column) || column <= m_lastColumn) {
        return;
    }
    m_lastColumn = column;
    ++m_cells;
    char bytes[4];
    PutNumber(bytes, column);
    m_row.append(bytes, sizeof bytes);
    const auto put = [&](qint32 value) {
        PutNumber(bytes, value);
        m_row.append(bytes, sizeof bytes);
    };
    // Example: the first "Math" goes out as kNewSharedText followed by its length and bytes, and
    // gets id 0, the count of texts shared before it. A later "Math" goes out as kNewSharedText -
    // 1 - 0 alone.
    if (utf8.size() <= kMaxSharedLength) {
        const auto it = m_shared.find(std::string(utf8));
        if (it != m_shared.end()) {
            put(kNewSharedText - 1 - it->second);
            return;
        }
        if (m_shared.size() < kMaxSharedTexts) {
            m_shared.emplace(std::string(utf8), static_cast<qint32>(m_shared.size()));
            put(kNewSharedText);
        }
    }
    put(static_cast<qint32>(utf8.size()));
    m_row.append(utf8);
}

void RowWriter::EndRow() {
    if (m_cells > 0) {
        m_bytes.push_back(kRowTag);
        Number(m_cells);
        m_bytes.append(m_row);
        // The width is set only once: the first row with a cell, taken as the header, fixes it for
        // every later row.
        if (m_width < 0) {
            m_width = m_lastColumn + 1;
        }
        if (m_bytes.size() > kBatchBytes) {
            Flush();
        }
    }
    m_row.clear();
    m_cells = 0;
    m_lastColumn = -1;
}

namespace {

// The most memory this process has held, in KiB. VmHWM, not getrusage: the
// latter keeps the peak of the program that started the helper, from before
// its exec.
qint32 PeakKiB() {
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long kib = -1;
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) {
                break;
            }
        }
        std::fclose(status);
        if (kib >= 0) {
            return static_cast<qint32>(kib);
        }
    }
    return 0;
}

}  // namespace

void RowWriter::End(SheetError error) {
    m_bytes.push_back(kEndTag);
    Number(static_cast<qint32>(error));
    Number(PeakKiB());
    Flush();
}
