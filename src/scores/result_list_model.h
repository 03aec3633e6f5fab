#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <vector>

#include "scores/score_query.h"

// The results a query listed, held compactly: the texts unique to a result
// (its number, the name, the exam time) as they are, every other cell as a
// number into one pool of the texts that repeat (departments, jobs, scores,
// durations, exam and paper names). A hundred thousand results take about a
// quarter of what rows of twelve texts would.
class ResultTable {
public:
    ResultTable() = default;
    // Takes the rows over, letting each go as it is taken.
    explicit ResultTable(std::vector<ResultRow>&& rows);
    // Takes one more row, as a query reads it.
    void Append(ResultRow&& row);

    int Size() const { return static_cast<int>(m_rows.size()); }
    QString Cell(int row, int column) const;
    // The result's ExamScore.ID; 0 outside the table.
    qint64 Id(int row) const;
    ResultRow Row(int row) const;

private:
    static constexpr int kShared = 8;
    struct Compact {
        qint64 id = 0;
        QString number;
        QString name;
        QString examTime;
        quint32 shared[kShared];
    };
    std::vector<QString> m_pool;
    QHash<QString, quint32> m_pooled;  // where each text of the pool stands
    std::vector<Compact> m_rows;
};

// The result list of the score query screen over a ResultTable, with its
// check boxes.
class CResultListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CResultListModel(QObject* parent = nullptr);
    ~CResultListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void SetTable(ResultTable table);
    void Clear();
    const ResultTable& Table() const { return m_table; }
    bool IsChecked(int row) const;
    void SetAllChecked(bool checked);
    // The rows as the query listed them: all of them, or the checked ones.
    std::vector<ResultRow> Rows(bool checkedOnly = false) const;
    bool AnyChecked() const;

private:
    ResultTable m_table;
    std::vector<char> m_checked;
    QStringList m_headers;
};
