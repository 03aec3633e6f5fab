/*
 * Keeps a list's rows in a vector and one check flag per row in a second vector of the same
 * length, and serves both to Qt views through the table-model overrides. SetRows, AppendRows and
 * TakeRows keep the two vectors the same length and wrap each change in reset or insert
 * notifications. Replaced rows are passed to DisposeOffScreen only after the reset has ended. A
 * check changes through setData from a view or through SetChecked; both end in dataChanged and
 * CheckToggled. Each column is centred until SetColumnAlignment says otherwise, and only columns
 * given to SetToolTipColumn show tooltips.
 */
#include "list_model.h"

CListModel::CListModel(const QStringList& headers, int checkColumn, QObject* parent)
    : QAbstractTableModel(parent),
      m_headers(headers),
      m_checkColumn(checkColumn),
      m_alignments(static_cast<size_t>(headers.size()), Qt::AlignCenter) {}

int CListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent gets zero rows and zero columns, so views see a flat table with no child
    // rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant CListModel::data(const QModelIndex& index, int role) const {
    // Rows past the end yield an empty value: with three rows, row 3 returns nothing.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return Cell(index.row(), column);
        case Qt::ToolTipRole:
            // The tooltip is the cell's whole text, and only for columns registered with
            // SetToolTipColumn.
            return m_toolTipColumns.contains(column) ? QVariant(Cell(index.row(), column))
                                                     : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(m_alignments[static_cast<size_t>(column)]);
        case Qt::CheckStateRole:
            // With m_checkColumn at -1 no column matches, so no cell reports a check state and
            // views draw no boxes.
            return column == m_checkColumn
                       ? QVariant(IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked)
                       : QVariant();
        default:
            return {};
    }
}

bool CListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only check-state edits on the check column are taken; any other edit returns false, and
    // flags never offers ItemIsEditable.
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != m_checkColumn) {
        return false;
    }
    // Only Qt::Checked counts as checked; a partial state (1) is stored as unchecked.
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags CListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && index.column() == m_checkColumn) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

QVariant CListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headers.size()) {
        return m_headers.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void CListModel::SetRows(std::vector<ListRow> rows) {
    beginResetModel();
    // The old rows are moved out before the swap and disposed only after endResetModel, when no
    // view reads them any more.
    std::vector<ListRow> old = std::move(m_rows);
    m_rows = std::move(rows);
    // Every new row starts unchecked.
    m_checked.assign(m_rows.size(), 0);
    endResetModel();
    DisposeOffScreen(std::move(old));
}

CListModel::~CListModel() {
    // The rows are freed on a worker thread at 1000 rows or more, and on this thread below that.
    DisposeOffScreen(std::move(m_rows));
}

void CListModel::AppendRows(std::vector<ListRow> rows) {
    if (rows.empty()) {
        return;
    }
    const int first = rowCount();
    // Appending 3 rows to 5 announces rows 5 to 7; an empty vector returned earlier because it
    // would give a range whose last row comes before its first.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    for (ListRow& row : rows) {
        m_rows.push_back(std::move(row));
    }
    // resize keeps the flags of existing rows and adds zeros only for the new ones.
    m_checked.resize(m_rows.size(), 0);
    endInsertRows();
}

void CListModel::Clear() {
    SetRows({});
}

std::vector<ListRow> CListModel::TakeRows(const std::vector<bool>& which) {
    std::vector<ListRow> taken;
    std::vector<ListRow> kept;
    std::vector<char> keptChecks;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // A `which` shorter than the list counts its missing flags as false: with 3 rows and which
        // = {true}, only row 0 is taken. Kept rows keep their check flags.
        if (i < which.size() && which[i]) {
            taken.push_back(std::move(m_rows[i]));
        } else {
            kept.push_back(std::move(m_rows[i]));
            keptChecks.push_back(m_checked[i]);
        }
    }
    // One reset instead of a removal per row: views lay out once.
    beginResetModel();
    m_rows = std::move(kept);
    m_checked = std::move(keptChecks);
    endResetModel();
    return taken;
}

QString CListModel::Cell(int row, int column) const {
    // A row may hold fewer texts than there are columns; QStringList::value gives an empty string
    // for those.
    return row >= 0 && row < rowCount() ? Row(row).cells.value(column) : QString();
}

void CListModel::SetCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return;
    }
    QStringList& cells = m_rows[static_cast<size_t>(row)].cells;
    // Pads a short row with empty texts so the column index exists before it is written.
    while (cells.size() <= column) {
        cells << QString();
    }
    cells[column] = text;
    emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
}

bool CListModel::IsChecked(int row) const {
    return row >= 0 && row < rowCount() && m_checked[static_cast<size_t>(row)] != 0;
}

void CListModel::SetChecked(int row, bool checked) {
    // Setting a row to the state it already has emits nothing.
    if (row < 0 || row >= rowCount() || IsChecked(row) == checked) {
        return;
    }
    m_checked[static_cast<size_t>(row)] = checked ? 1 : 0;
    const QModelIndex cell = index(row, m_checkColumn);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
    emit CheckToggled(row, checked);
}

void CListModel::SetAllChecked(bool checked) {
    // With no rows or no check column nothing happens; otherwise one dataChanged covers the whole
    // column and no CheckToggled is emitted.
    if (m_rows.empty() || m_checkColumn < 0) {
        return;
    }
    std::fill(m_checked.begin(), m_checked.end(), checked ? 1 : 0);
    emit dataChanged(index(0, m_checkColumn), index(rowCount() - 1, m_checkColumn),
                     {Qt::CheckStateRole});
}

std::vector<bool> CListModel::CheckedFlags() const {
    // Converts the char flags to one bool per row, in row order.
    return std::vector<bool>(m_checked.begin(), m_checked.end());
}

int CListModel::FirstChecked() const {
    for (size_t i = 0; i < m_checked.size(); ++i) {
        if (m_checked[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CListModel::SetColumnAlignment(int column, Qt::Alignment alignment) {
    if (column >= 0 && column < columnCount()) {
        m_alignments[static_cast<size_t>(column)] = alignment;
    }
}
