#pragma once

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <vector>

// Lets go of a large container on a worker thread: freeing a hundred
// thousand rows of texts would hold the screen's thread up. The texts are
// shared by reference counts that are safe across threads.
template <class Container>
void DisposeOffScreen(Container&& container) {
    if (container.size() < 1000) {
        Container().swap(container);
        return;
    }
    auto held = std::make_shared<Container>(std::move(container));
    QThreadPool::globalInstance()->start([held]() mutable { held.reset(); });
}

// One row of a list: the texts of its cells and the identity of what it
// shows (a row ID, a number), which travels with the row but is not shown.
struct ListRow {
    QStringList cells;
    qint64 id = 0;
};

// The rows a list shows, as the model of a QTableView: only the texts already
// read, no item per cell; an optional column of check boxes. Cells are
// centred unless their column says otherwise.
class CListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CListModel(const QStringList& headers, int checkColumn = -1,
                        QObject* parent = nullptr);
    ~CListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Every row replaced, none checked.
    void SetRows(std::vector<ListRow> rows);
    // Rows added behind the others, unchecked.
    void AppendRows(std::vector<ListRow> rows);
    void Clear();
    // Takes the rows marked in `which` (one flag per row) out of the list, in
    // their order, in one pass however many there are.
    std::vector<ListRow> TakeRows(const std::vector<bool>& which);

    const ListRow& Row(int row) const { return m_rows[static_cast<size_t>(row)]; }
    const std::vector<ListRow>& Rows() const { return m_rows; }
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    qint64 RowId(int row) const { return Row(row).id; }

    int CheckColumn() const { return m_checkColumn; }
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    void SetAllChecked(bool checked);
    // One flag per row.
    std::vector<bool> CheckedFlags() const;
    // The first checked row, or -1.
    int FirstChecked() const;

    void SetColumnAlignment(int column, Qt::Alignment alignment);
    // Cells of this column show their whole text as a tooltip.
    void SetToolTipColumn(int column) { m_toolTipColumns.insert(column); }

signals:
    // A row's check box changed, by the user or by SetChecked.
    void CheckToggled(int row, bool checked);

private:
    QStringList m_headers;
    int m_checkColumn;
    std::vector<ListRow> m_rows;
    std::vector<char> m_checked;
    std::vector<Qt::Alignment> m_alignments;
    QSet<int> m_toolTipColumns;
};
