#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "scores/item_analysis.h"

// The questions of an item analysis as a table: one row per question, the
// figures as text for display and as numbers for sorting (Qt::UserRole).
class ItemTableModel : public QAbstractTableModel {
public:
    enum Column {
        kNumber,
        kType,
        kBankId,
        kStem,
        kStandard,
        kTakers,
        kFacility,
        kDiscrimination,
        kPointBiserial,
        kOmitted,
        kOptionA,
        kOptionB,
        kOptionC,
        kOptionD,
        kFlags,
        kColumnCount
    };

    explicit ItemTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void SetItems(std::vector<ItemStats> items);
    const ItemStats* Item(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<ItemStats> m_items;
};
