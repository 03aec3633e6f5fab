#include "sheet_cells.h"

#include <cmath>

QString NumberCellText(double value) {
    if (!std::isfinite(value)) {
        return {};
    }
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        return QString::number(static_cast<qint64>(value));
    }
    // Fifteen significant digits, as a spreadsheet shows a general number.
    return QString::number(value, 'g', 15);
}
