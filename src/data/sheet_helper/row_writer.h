#pragma once

#include <QString>
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/sheet_stream.h"

// Writes the records of data/sheet_stream.h to the program, a batch at a
// time, so that the program works on rows while later ones are parsed. It
// keeps the table's rule that cells past the header's columns are not taken,
// so the readers need not build their texts.
class RowWriter {
public:
    explicit RowWriter(std::FILE* out) : m_out(out) {}
    ~RowWriter() { Flush(); }
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    void Sheet(bool hidden, int rows);
    void Progress(int done, int total);
    // A cell is worth reading: inside the sheet's widest columns and, once
    // the header is written, inside the header's.
    bool Wants(int column) const {
        return column >= 0 && column < sheet_stream::kMaxColumns &&
               (m_width < 0 || column < m_width);
    }
    // Cells of one row, in rising column order; an empty text is no cell.
    void Cell(int column, std::string_view utf8);
    void EndRow();
    void End(SheetError error);

private:
    void Number(qint32 value);
    void Bytes(std::string_view bytes);
    void Flush();

    std::FILE* m_out;
    std::string m_bytes;
    std::string m_row;
    int m_cells = 0;
    int m_lastColumn = -1;
    int m_width = -1;
    // Short texts a sheet repeats (subjects, types, levels) go over once.
    std::unordered_map<std::string, qint32> m_shared;
};

// The cells of the current row, kept until a later row starts.
class RowCells {
public:
    explicit RowCells(RowWriter& writer) : m_writer(writer) {}

    int Row() const { return m_row; }
    // False when the cell lies in a row already written.
    bool Start(int row) {
        if (row < m_row) {
            return false;
        }
        if (row > m_row) {
            Flush();
            m_row = row;
        }
        return true;
    }
    void Set(int column, std::string text) {
        auto it = std::lower_bound(m_cells.begin(), m_cells.end(), column,
                                   [](const auto& cell, int c) { return cell.first < c; });
        if (it != m_cells.end() && it->first == column) {
            it->second = std::move(text);
        } else {
            m_cells.insert(it, {column, std::move(text)});
        }
    }
    void Flush() {
        for (const auto& [column, text] : m_cells) {
            m_writer.Cell(column, text);
        }
        m_writer.EndRow();
        m_cells.clear();
    }

private:
    RowWriter& m_writer;
    int m_row = -1;
    std::vector<std::pair<int, std::string>> m_cells;
};

// Picks the sheet: its exact name first, then the name in any letter case (as
// the spreadsheet driver of the original system matched sheet names).
template <typename Names>
int FindSheet(const Names& names, const QString& wanted) {
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        if (names[i] == wanted) {
            return i;
        }
    }
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}
