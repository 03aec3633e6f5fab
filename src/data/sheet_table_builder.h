#pragma once

// Shared by the workbook readers of sheet_reader.cpp and xls_reader.cpp.

#include <QStringList>
#include <algorithm>

#include "sheet_reader.h"

namespace sheet_detail {

constexpr int kProgressEvery = 512;

// Turns the cells of a sheet, row by row, into a SheetTable: the first row
// with any text is the header, blank rows are dropped, cells past the header
// are ignored.
class TableBuilder {
public:
    explicit TableBuilder(SheetTable* table) : m_table(table) {}

    void BeginRow() {
        m_row.clear();
        m_filled = false;
    }
    // Only columns before the header's width are kept once the header exists.
    bool WantsColumn(int column) const { return m_width < 0 || column < m_width; }
    void SetCell(int column, QString text) {
        if (column < 0 || text.isEmpty() || !WantsColumn(column)) {
            return;
        }
        if (m_row.size() <= column) {
            m_row.resize(column + 1);
        }
        m_row[column] = std::move(text);
        m_filled = true;
    }
    void EndRow() {
        if (!m_filled) {
            return;
        }
        if (m_width < 0) {
            m_width = static_cast<int>(m_row.size());
            m_table->header = m_row;
            return;
        }
        m_row.resize(m_width);
        m_table->rows.push_back(m_row);
    }
    // Columns of a row before the header is known: the whole sheet width.
    int Width(int sheetWidth) const {
        return m_width < 0 ? sheetWidth : std::min(m_width, sheetWidth);
    }

private:
    SheetTable* m_table;
    QStringList m_row;
    bool m_filled = false;
    int m_width = -1;
};

inline bool ReportProgress(const SheetProgress& progress, int done, int total) {
    return !progress || progress(done, total);
}

// Picks the sheet: its exact name first, then the name in any letter case (as
// the spreadsheet driver of the original system matched sheet names).
template <typename Names>
int FindSheet(const Names& names, const QString& wanted) {
    for (int i = 0; i < names.size(); ++i) {
        if (names[i] == wanted) {
            return i;
        }
    }
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace sheet_detail
