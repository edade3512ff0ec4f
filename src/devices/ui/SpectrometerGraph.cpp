/*
 * Prepares the scan chart with titles, grids, an X scale of channels 1..255 and one data set, then
 * plots each scan step as three points sharing one sum before a redraw.
 */
#include "devices/ui/SpectrometerGraph.h"

#include "archive/ui/ChartColours.h"

namespace {
const QColor kLightGrey(220, 220, 220);
// The scan's line: the chart's first data-set colour, two pixels wide, no point markers.
const QColor kScanColor(0, 0, 255);
}  // namespace

void SetUpSpectrometerGraph(ChartComponent& chart) {
    chart.Reset();
    chart.NewGraph(QStringLiteral("Spektrum KOB2 / KOB3"));
    chart.PlotAreaColors(chartcolours::White, kLightGrey);
    chart.BorderStyle(kLightGrey);
    chart.LegendTableStyle(QString());
    chart.GraphTitleStyle(QString(), QStringLiteral("11|bold"));

    // Set before either axis is selected explicitly.
    chart.AxisTitleStyle(QStringLiteral(" "), QString());
    chart.SelectYaxis();
    chart.AxisGridStyle(chartcolours::Grid, chartcolours::Grid, true, true);
    chart.AxisTitleStyle(QStringLiteral("Odezva"), QString());

    chart.SelectXaxis();
    chart.AxisGridStyle(chartcolours::Grid, chartcolours::Grid, true, true);
    chart.AxisScaleStyle(1, 255, 10, 10, 1, QStringLiteral("#0"));

    chart.NewDataSet(QStringLiteral("Spektrum_KOB2 / KOB3"), true);
    chart.SymbolStyle(kScanColor, 2, Qt::SolidLine, 0);

    // The Y axis is selected again after the data set is added, and its 0..0 scale leaves the
    // range to the chart.
    chart.SelectYaxis();
    chart.AxisTitleStyle(QStringLiteral("[Imp]"), QString());
    chart.AxisScaleStyle(0, 0, 5, 5, 0, QStringLiteral("#0.00"));

    chart.BorderStyle(chartcolours::White);
    chart.PlotAreaColors(chartcolours::White, kLightGrey);
    chart.Refresh();
}

void PlotSpectrometerStep(ChartComponent& chart, int level, double sum) {
    // Level 10 with sum 42 adds the points (10, 42), (11, 42) and (12, 42).
    for (int x = level; x < level + 3; ++x) chart.AddDataPoint(x, sum, 0);
    chart.Refresh();
}
