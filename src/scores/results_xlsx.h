#pragma once

#include <QString>
#include <vector>

#include "scores/score_query.h"

// The sheet name of an exported results workbook.
inline const QString kResultsSheetName = QStringLiteral("考生成绩");

// Writes the listed results to an .xlsx workbook: the columns the list shows
// (编号 … 考试名称), the score as a number with one decimal. False, with a
// reason for the user, when the file cannot be written.
bool ExportResultsXlsx(const QString& path, const std::vector<ResultRow>& rows, QString* error);
