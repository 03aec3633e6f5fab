#pragma once

#include <QtCharts/QChart>
#include <memory>
#include <vector>

#include "scores/item_analysis.h"

class QScatterSeries;

// The charts of an item analysis, shared by the screen and the PDF.

// The score distribution: one bar per HistogramBin, its count above it, and
// the pass mark as a vertical line.
std::unique_ptr<QChart> MakeScoreHistogram(const ItemAnalysis& analysis);

// Facility against discrimination, a point per question (flagged ones in
// their own colour), with the flag limits as dashed lines. The series keep,
// per point, the index of its question in the analysis.
struct ScatterChart {
    std::unique_ptr<QChart> chart;
    QScatterSeries* plain = nullptr;    // owned by the chart
    QScatterSeries* flagged = nullptr;  // owned by the chart
    std::vector<int> plainItems;
    std::vector<int> flaggedItems;
    int unplotted = 0;  // questions whose discrimination is not defined
    // The question of a point of one of the two series, or -1.
    int ItemAt(const QScatterSeries* series, const QPointF& point) const;
};
ScatterChart MakeFacilityScatter(const ItemAnalysis& analysis);
