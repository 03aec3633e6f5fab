/*
 * Holds listed query results in a compact ResultTable and shows them through CResultListModel with
 * a check-box column. ResultTable keeps each row's unique texts directly and replaces eight
 * repeating columns with indexes into one shared pool, found through a hash from text to index.
 * The model owns one table plus a parallel vector of check flags sized to it. SetTable swaps both
 * inside a model reset, and Rows rebuilds full ResultRow values, optionally only the checked ones.
 */
#include "scores/result_list_model.h"

#include <QHash>
#include <QThreadPool>
#include <memory>

namespace {

// The cells that repeat, in the order they are pooled.
constexpr int kSharedColumns[] = {
    kResultDepartmentColumn, kResultJobColumn,      kResultScoreColumn,     kResultPassedColumn,
    kResultDurationColumn,   kResultExamNameColumn, kResultPaperNameColumn, kResultPaperTimeColumn};

// Linear search over the eight pooled columns, mapping a column to its slot in Compact::shared; -1
// for a column that is not pooled, such as the check column.
int SharedSlot(int column) {
    for (int slot = 0; slot < int(std::size(kSharedColumns)); ++slot) {
        if (kSharedColumns[slot] == column) {
            return slot;
        }
    }
    return -1;
}

}  // namespace

ResultTable::ResultTable(std::vector<ResultRow>&& rows) {
    m_rows.reserve(rows.size());
    for (ResultRow& row : rows) {
        Append(std::move(row));
    }
    // Swapping with an empty vector frees the moved-from rows' storage now, not when the caller's
    // vector goes away.
    std::vector<ResultRow>().swap(rows);
}

void ResultTable::Append(ResultRow&& row) {
    Compact compact;
    compact.id = row.id;
    compact.number = row.Cell(kResultNumberColumn);
    compact.name = row.Cell(kResultNameColumn);
    compact.examTime = row.Cell(kResultExamTimeColumn);
    for (int slot = 0; slot < kShared; ++slot) {
        const QString text = row.Cell(kSharedColumns[slot]);
        // Interning: a text seen for the first time gets the next pool index, so departments "A",
        // "B", "A" are stored as 0, 1, 0. m_pooled and m_pool must grow together, because the
        // indexes kept in rows point into m_pool.
        auto found = m_pooled.constFind(text);
        if (found == m_pooled.cend()) {
            found = m_pooled.insert(text, quint32(m_pool.size()));
            m_pool.push_back(text);
        }
        compact.shared[slot] = *found;
    }
    m_rows.push_back(std::move(compact));
    // The source row's cells are dropped right away so the full-size copy does not outlive its
    // compact form.
    row.cells = QStringList();
}

QString ResultTable::Cell(int row, int column) const {
    if (row < 0 || row >= Size()) {
        return {};
    }
    const Compact& compact = m_rows[size_t(row)];
    switch (column) {
        case kResultNumberColumn:
            return compact.number;
        case kResultNameColumn:
            return compact.name;
        case kResultExamTimeColumn:
            return compact.examTime;
        default: {
            const int slot = SharedSlot(column);
            // A column that is neither stored directly nor pooled, such as the check column, reads
            // as empty text.
            return slot < 0 ? QString() : m_pool[compact.shared[slot]];
        }
    }
}

qint64 ResultTable::Id(int row) const {
    // Rows outside the table give 0.
    return row < 0 || row >= Size() ? 0 : m_rows[size_t(row)].id;
}

ResultRow ResultTable::Row(int row) const {
    ResultRow result;
    result.id = Id(row);
    // Rebuilds every column in order, the check column as empty text, so the row has the layout
    // the query produced.
    for (int column = 0; column < kResultColumnCount; ++column) {
        result.cells << Cell(row, column);
    }
    return result;
}

CResultListModel::CResultListModel(QObject* parent)
    : QAbstractTableModel(parent), m_headers(ResultHeaders()) {}

CResultListModel::~CResultListModel() {
    Clear();
}

int CResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_table.Size();
}

int CResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kResultColumnCount;
}

QVariant CResultListModel::data(const QModelIndex& index, int role) const {
    // rowCount() with no argument is the table size, so a row past the end gives an empty variant.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return m_table.Cell(index.row(), index.column());
        case Qt::ToolTipRole:
            return index.column() == kResultExamNameColumn
                       ? QVariant(m_table.Cell(index.row(), index.column()))
                       : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        case Qt::CheckStateRole:
            return index.column() == kResultCheckColumn
                       ? QVariant(IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked)
                       : QVariant();
        default:
            return {};
    }
}

bool CResultListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != kResultCheckColumn) {
        return false;
    }
    // m_checked has one entry per row, allocated in SetTable; only Qt::Checked stores 1, any other
    // value stores 0.
    m_checked[size_t(index.row())] = value.toInt() == Qt::Checked ? 1 : 0;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags CResultListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && index.column() == kResultCheckColumn) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

QVariant CResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headers.size()) {
        return m_headers.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void CResultListModel::SetTable(ResultTable table) {
    beginResetModel();
    // The shared pointer keeps the previous table alive past the reset so the lambda below can own
    // it.
    auto old = std::make_shared<ResultTable>(std::move(m_table));
    m_table = std::move(table);
    // Checks start cleared and match the new row count, which IsChecked and setData index by.
    m_checked.assign(size_t(m_table.Size()), 0);
    endResetModel();
    // A large table is let go on a worker thread, not on the screen's.
    if (old->Size() >= 1000) {
        // Once this function returns, the lambda's copy of the pointer is the last owner, so its
        // reset frees the pooled strings on a worker. Smaller tables are freed when old leaves
        // scope here.
        QThreadPool::globalInstance()->start([old]() mutable { old.reset(); });
    }
}

void CResultListModel::Clear() {
    SetTable(ResultTable());
}

bool CResultListModel::IsChecked(int row) const {
    return row >= 0 && row < rowCount() && m_checked[size_t(row)] != 0;
}

void CResultListModel::SetAllChecked(bool checked) {
    // An empty table has nothing to signal, and index(rowCount() - 1, ...) would be invalid.
    if (m_table.Size() == 0) {
        return;
    }
    std::fill(m_checked.begin(), m_checked.end(), checked ? 1 : 0);
    emit dataChanged(index(0, kResultCheckColumn), index(rowCount() - 1, kResultCheckColumn),
                     {Qt::CheckStateRole});
}

// Each row is expanded from the pool, so the returned rows take full-size memory again.
std::vector<ResultRow> CResultListModel::Rows(bool checkedOnly) const {
    std::vector<ResultRow> rows;
    for (int row = 0; row < m_table.Size(); ++row) {
        if (!checkedOnly || IsChecked(row)) {
            rows.push_back(m_table.Row(row));
        }
    }
    return rows;
}

bool CResultListModel::AnyChecked() const {
    return std::any_of(m_checked.begin(), m_checked.end(), [](char c) { return c != 0; });
}
