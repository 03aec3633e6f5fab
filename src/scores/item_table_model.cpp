/*
 * Presents per-question statistics as a flat Qt table whose columns follow the Column enum.
 * SetItems replaces the whole list inside a model reset. data() looks each row up through Item(),
 * so a row outside the list yields an empty variant. Each column answers DisplayRole with
 * formatted text and Qt::UserRole with a raw value for sorting. Flagged questions get colored text
 * in their number and flag cells and a colored ground in the flag cell.
 */
#include "scores/item_table_model.h"

#include <QBrush>
#include <QColor>
#include <cmath>

#include "records/vocabulary.h"

namespace {

// Text and ground colors for flagged questions, used by the ForegroundRole and BackgroundRole
// branches of data().
const QColor kFlagText(176, 42, 30);
const QColor kFlagGround(253, 236, 233);

// A number for sorting, with figures that are not defined after every other.
QVariant SortValue(double value) {
    // NaN compares unordered with every number, so a sort over it would be inconsistent; mapping
    // it to the fixed value -1e9 gives every undefined figure one place, below ordinary shares and
    // coefficients.
    return std::isnan(value) ? QVariant(-1e9) : QVariant(value);
}

}  // namespace

void ItemTableModel::SetItems(std::vector<ItemStats> items) {
    // The reset brackets the move so attached views drop every index into the old vector before it
    // is replaced.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

const ItemStats* ItemTableModel::Item(int row) const {
    // Bounds-checked lookup that returns nullptr for negative or too-large rows; data() turns that
    // into an empty variant.
    return row >= 0 && row < static_cast<int>(m_items.size()) ? &m_items[static_cast<size_t>(row)]
                                                              : nullptr;
}

int ItemTableModel::rowCount(const QModelIndex& parent) const {
    // Flat table: a valid parent asks for the children of a cell, and cells have none.
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

int ItemTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Titles are indexed by Column value, so their order must match the enum's.
    static const char* const titles[kColumnCount] = {"序号", "题型",   "试题ID", "题干",   "答案",
                                                     "作答", "答对率", "区分度", "点二列", "未答",
                                                     "A",    "B",      "C",      "D",      "标记"};
    return section >= 0 && section < kColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

QVariant ItemTableModel::data(const QModelIndex& index, int role) const {
    const ItemStats* item = Item(index.row());
    if (!item) {
        return {};
    }
    const int column = index.column();
    // letter is the option index for the option columns, e.g. kOptionC gives 2. hasOption also
    // requires the question to have that many options, so a two-option question leaves C and D
    // blank.
    const int letter = column - kOptionA;
    const bool option = column >= kOptionA && column <= kOptionD;
    const bool hasOption = option && letter < item->OptionCount();
    switch (role) {
        case Qt::DisplayRole:
            switch (column) {
                case kNumber:
                    // Display numbers start at 1, while the UserRole branch returns the 0-based
                    // row, which sorts in the same order.
                    return index.row() + 1;
                case kType:
                    return item->type;
                case kBankId:
                    return item->bankId;
                case kStem:
                    // The cell shows the stem simplified to one line, or a fixed notice when the
                    // bank no longer has the question.
                    return item->bank.found ? item->bank.stem.simplified()
                                            : QStringLiteral("（题库中已无此题）");
                case kStandard:
                    return item->standard;
                case kTakers:
                    return item->takers;
                case kFacility:
                    return FigureText(item->facility);
                case kDiscrimination:
                    return FigureText(item->discrimination);
                case kPointBiserial:
                    return FigureText(item->pointBiserial);
                case kOmitted:
                    return PercentText(item->OmittedShare());
                case kFlags:
                    return item->FlagText();
                default:
                    // Reached for the four option columns; an option the question lacks shows
                    // empty text.
                    return hasOption ? PercentText(item->OptionShare(letter)) : QString();
            }
        case Qt::UserRole:
            switch (column) {
                case kNumber:
                    return index.row();
                case kType:
                    // Type sorts by the index QuestionTypeIndex gives rather than by its text.
                    return QuestionTypeIndex(item->type);
                case kBankId:
                    return item->bankId;
                case kStem:
                    return item->bank.stem;
                case kStandard:
                    return item->standard;
                case kTakers:
                    return item->takers;
                case kFacility:
                    return SortValue(item->facility);
                case kDiscrimination:
                    return SortValue(item->discrimination);
                case kPointBiserial:
                    return SortValue(item->pointBiserial);
                case kOmitted:
                    return SortValue(item->OmittedShare());
                case kFlags:
                    // Flags sort by how many flags the question carries.
                    return static_cast<int>(item->flags.size());
                default:
                    // Options a question lacks sort together with undefined figures at -1e9.
                    return hasOption ? SortValue(item->OptionShare(letter)) : QVariant(-1e9);
            }
        case Qt::ToolTipRole:
            // The tooltip gives the full, unsimplified stem, and only when the bank still has the
            // question.
            if (column == kStem && item->bank.found) {
                return item->bank.stem;
            }
            if (column == kFlags && item->Flagged()) {
                return item->FlagText();
            }
            return {};
        case Qt::ForegroundRole:
            return item->Flagged() && (column == kFlags || column == kNumber)
                       ? QVariant(QBrush(kFlagText))
                       : QVariant();
        case Qt::BackgroundRole:
            return item->Flagged() && column == kFlags ? QVariant(QBrush(kFlagGround)) : QVariant();
        case Qt::TextAlignmentRole:
            // The two free-text columns align left; all other columns are centered.
            return column == kStem || column == kFlags ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                       : QVariant(Qt::AlignCenter);
        default:
            return {};
    }
}
