#pragma once

#include <QString>

#include "scores/item_analysis.h"

// The sheets of an exported item analysis.
inline const QString kItemsSheetName = QStringLiteral("试题统计");
inline const QString kSummarySheetName = QStringLiteral("考试概况");
inline const QString kDistributionSheetName = QStringLiteral("成绩分布");

// Writes the analysis to an .xlsx workbook, one sheet per table: the
// questions, the exam's figures and the score distribution. Figures are
// numbers (shares formatted as percentages); a figure that is not defined
// leaves its cell empty. False, with a reason for the user, when the file
// cannot be written.
bool ExportItemAnalysisXlsx(const QString& path, const ItemAnalysis& analysis, QString* error);
