#pragma once

#include <QString>

#include "scores/item_analysis.h"

// Writes the whole analysis to a PDF file (A4 landscape): the exam's figures
// and both charts on the first page, then the table of questions with their
// flags. Needs a QApplication (the charts are drawn by Qt Charts). False,
// with a reason for the user, when the file cannot be written.
bool WriteItemAnalysisPdf(const QString& path, const ItemAnalysis& analysis, QString* error);
