/*
 * Builds the two charts of an item analysis: a score histogram and a
 * facility-against-discrimination scatter. Shared helpers give each chart the same fonts, margins
 * and no animation, create value axes, and draw dashed guide lines. Series are attached to both
 * axes only after the axes are added to the chart. Axes and series are created with new and handed
 * to the chart, which owns them. The scatter also keeps each plotted point's question index, so
 * ScatterChart::ItemAt can map a clicked point back to analysis.items.
 */
#include "scores/analysis_charts.h"

#include <QApplication>
#include <QPen>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

const QColor kBarColour(37, 99, 175);
const QColor kPassColour(192, 57, 43);
// Flagged points use the same red as the pass-mark line.
const QColor kFlagColour(192, 57, 43);
const QColor kGuideColour(130, 130, 130);

// Starts from the application font so the charts keep its family; only the size and weight change.
QFont ChartFont(int pointSize, bool bold = false) {
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

std::unique_ptr<QChart> NewChart(const QString& title) {
    auto chart = std::make_unique<QChart>();
    chart->setTitle(title);
    chart->setTitleFont(ChartFont(12, true));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setFont(ChartFont(9));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(6, 6, 6, 6));
    return chart;
}

QValueAxis* NewAxis(const QString& title, double low, double high) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setTitleFont(ChartFont(10));
    axis->setLabelsFont(ChartFont(9));
    axis->setRange(low, high);
    return axis;
}

QLineSeries* DashedLine(const QString& name, const QColor& colour, QPointF from, QPointF to,
                        qreal width = 1.5) {
    auto* line = new QLineSeries;
    line->setName(name);
    QPen pen(colour);
    pen.setWidthF(width);
    pen.setStyle(Qt::DashLine);
    line->setPen(pen);
    line->append(from);
    line->append(to);
    return line;
}

// A round step near span / wanted.
double NiceStep(double span, int wanted) {
    const double raw = span / wanted;
    // The power of ten at or below raw; for span 23 and wanted 5, raw is 4.6, decade is 1, and the
    // loop returns 5.
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double step : {1.0, 2.0, 5.0, 10.0}) {
        if (step * decade >= raw) {
            return step * decade;
        }
    }
    return 10 * decade;
}

void Attach(QChart* chart, QAbstractSeries* series, QValueAxis* x, QValueAxis* y) {
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

}  // namespace

std::unique_ptr<QChart> MakeScoreHistogram(const ItemAnalysis& analysis) {
    const ExamSummary& exam = analysis.exam;
    const std::vector<HistogramBin> bins = ScoreHistogram(exam);
    auto chart = NewChart(QStringLiteral("成绩分布（%1份成绩）").arg(exam.results));
    int most = 0;
    for (const HistogramBin& bin : bins) {
        most = std::max(most, bin.count);
    }
    // Bins are taken to be of equal width, ending at the last bin's upper edge; with no bins the x
    // axis still gets range 0 to 1 and a tick step of 1.
    const double top = bins.empty() ? 1 : bins.back().to;
    const double width = bins.empty() ? 1 : bins.front().to - bins.front().from;
    // The step is at least 1 so counts label as whole people, and std::max(most, 1) keeps NiceStep
    // away from log10(0) when every bin is empty.
    const double yStep = std::max(1.0, NiceStep(std::max(most, 1), 5));
    // Adds 15% plus half a person of headroom for the count labels, rounded up to a whole step;
    // for most 12, yStep is 5 and yTop is ceil(14.3 / 5) * 5 = 15.
    const double yTop = std::ceil((most * 1.15 + 0.5) / yStep) * yStep;

    auto* x = NewAxis(QStringLiteral("得分"), 0, top);
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(0);
    x->setTickInterval(width);
    // Whole-number bin widths label without decimals; a width of 2.5 labels as 0.0, 2.5, 5.0.
    x->setLabelFormat(std::floor(width) == width ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
    auto* y = NewAxis(QStringLiteral("人数"), 0, yTop);
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(yStep);
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    // The bars as one stepped area, with a small gap between bars.
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    // Each bar is narrowed by 4% of the bin width on both sides. upper traces a rectangle per bin
    // that rises from 0 and returns to it, while lower stays on 0, so the area between them is the
    // bars and the gaps stay empty.
    const double gap = width * 0.04;
    for (const HistogramBin& bin : bins) {
        upper->append(bin.from + gap, 0);
        upper->append(bin.from + gap, bin.count);
        upper->append(bin.to - gap, bin.count);
        upper->append(bin.to - gap, 0);
        lower->append(bin.from + gap, 0);
        lower->append(bin.to - gap, 0);
    }
    auto* bars = new QAreaSeries(upper, lower);
    bars->setName(QStringLiteral("人数"));
    QColor fill = kBarColour;
    fill.setAlpha(190);
    bars->setBrush(fill);
    bars->setPen(QPen(kBarColour.darker(120), 1));
    Attach(chart.get(), bars, x, y);

    // The count above each bar that has one.
    auto* counts = new QScatterSeries;
    // Near-invisible transparent markers exist only to carry point labels, which show the count
    // (@yPoint) above each bar's centre.
    counts->setMarkerSize(0.1);
    counts->setPen(Qt::NoPen);
    counts->setBrush(Qt::transparent);
    for (const HistogramBin& bin : bins) {
        if (bin.count > 0) {
            counts->append((bin.from + bin.to) / 2, bin.count);
        }
    }
    counts->setPointLabelsFormat(QStringLiteral("@yPoint"));
    counts->setPointLabelsFont(ChartFont(9, true));
    counts->setPointLabelsColor(QColor(40, 40, 40));
    counts->setPointLabelsVisible(true);
    // Labels may extend past the plot area so the tallest bar's count is not cut off.
    counts->setPointLabelsClipping(false);
    Attach(chart.get(), counts, x, y);

    // The pass-mark line is drawn only when the mark is a number within the x range 0 to top.
    if (!std::isnan(exam.passMark) && exam.passMark >= 0 && exam.passMark <= top) {
        Attach(chart.get(),
               DashedLine(QStringLiteral("合格分数 %1").arg(exam.passMarkText), kPassColour,
                          {exam.passMark, 0}, {exam.passMark, yTop}, 2.5),
               x, y);
    }
    // Only the bars and the pass mark need a legend entry.
    for (QLegendMarker* marker : chart->legend()->markers(counts)) {
        marker->setVisible(false);
    }
    return chart;
}

int ScatterChart::ItemAt(const QScatterSeries* series, const QPointF& point) const {
    // Only the two series built by MakeFacilityScatter map to questions; any other series gives
    // -1.
    const std::vector<int>* items = series == plain     ? &plainItems
                                    : series == flagged ? &flaggedItems
                                                        : nullptr;
    if (!items) {
        return -1;
    }
    const QList<QPointF> points = series->points();
    int best = -1;
    double bestDistance = 0;
    // Point i of a series was appended together with entry i of its item list, so the nearest
    // point's position indexes that list. Nearness is squared distance in chart values, and the
    // first point wins a tie.
    for (int i = 0; i < points.size() && i < static_cast<int>(items->size()); ++i) {
        const QPointF d = points.at(i) - point;
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best < 0 ? -1 : (*items)[static_cast<size_t>(best)];
}

ScatterChart MakeFacilityScatter(const ItemAnalysis& analysis) {
    ScatterChart made;
    made.chart = NewChart(QStringLiteral("答对率与区分度（每点一题）"));
    QChart* chart = made.chart.get();
    // The y axis starts at -0.2, or lower when some discrimination is lower, rounded down to a
    // multiple of 0.2; -0.35 gives floor(-1.75) / 5 = -0.4.
    double low = -0.2;
    for (const ItemStats& item : analysis.items) {
        if (!std::isnan(item.discrimination)) {
            low = std::min(low, std::floor(item.discrimination * 5) / 5);
        }
    }
    // A little room beyond the ends, so a point on an edge (a question
    // nobody got right) shows whole.
    const double room = 0.04;
    auto* x = NewAxis(QStringLiteral("答对率"), -room, 1 + room);
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(0);
    x->setTickInterval(0.1);
    x->setLabelFormat(QStringLiteral("%.1f"));
    auto* y = NewAxis(QStringLiteral("区分度（高分组−低分组）"), low - room, 1 + room);
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(0.2);
    y->setLabelFormat(QStringLiteral("%.1f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    // The limits of the flags.
    Attach(chart,
           DashedLine(QStringLiteral("标记界线"), kGuideColour, {kHardFacility, low - room},
                      {kHardFacility, 1 + room}),
           x, y);
    // Only the first guide line has a name and a legend entry; these two are nameless and have
    // their markers hidden below.
    QLineSeries* easy =
        DashedLine(QString(), kGuideColour, {kEasyFacility, low - room}, {kEasyFacility, 1 + room});
    Attach(chart, easy, x, y);
    QLineSeries* weak = DashedLine(QString(), kGuideColour, {-room, kLowDiscrimination},
                                   {1 + room, kLowDiscrimination});
    Attach(chart, weak, x, y);

    made.plain = new QScatterSeries;
    made.plain->setName(QStringLiteral("试题"));
    made.plain->setMarkerSize(11);
    made.plain->setColor(kBarColour);
    made.plain->setBorderColor(Qt::white);
    made.flagged = new QScatterSeries;
    made.flagged->setName(QStringLiteral("有标记的试题"));
    made.flagged->setMarkerSize(12);
    made.flagged->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    made.flagged->setColor(kFlagColour);
    made.flagged->setBorderColor(Qt::white);
    for (size_t i = 0; i < analysis.items.size(); ++i) {
        const ItemStats& item = analysis.items[i];
        // Questions lacking a facility or a discrimination are not drawn, only counted in
        // unplotted.
        if (std::isnan(item.discrimination) || std::isnan(item.facility)) {
            ++made.unplotted;
            continue;
        }
        // The point and its question index go to the matching series and list in the same step,
        // keeping aligned the positions that ItemAt relies on.
        QScatterSeries* series = item.Flagged() ? made.flagged : made.plain;
        series->append(item.facility, item.discrimination);
        (item.Flagged() ? made.flaggedItems : made.plainItems).push_back(static_cast<int>(i));
    }
    Attach(chart, made.plain, x, y);
    Attach(chart, made.flagged, x, y);
    // Markers are hidden after Attach, because a series has legend markers only once it has been
    // added to the chart.
    for (QLineSeries* line : {easy, weak}) {
        for (QLegendMarker* marker : chart->legend()->markers(line)) {
            marker->setVisible(false);
        }
    }
    return made;
}
