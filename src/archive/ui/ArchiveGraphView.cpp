/*
 * Draws an archive graph description onto a ChartComponent. ShowArchiveGraph resets the chart,
 * styles the title, plot area and X axis, adds the second Y axis when the drawing has one, fills
 * each data set on its own axis, and styles the main Y axis last before refreshing.
 * ShowArchiveMainAxis restyles only the main Y axis of the chart already drawn.
 */
#include "archive/ui/ArchiveGraphView.h"
#include "archive/ArchiveGraph.h"
#include "archive/ui/ChartComponent.h"

namespace {
const QColor White(Qt::white);

void ApplyYAxis(ChartComponent& chart, const ArchiveGraphAxis& axis, int number) {
    chart.SelectYaxis(number);
    chart.SetAxisLog(axis.Log);
    chart.AxisGridStyle(QColor(150, 150, 150), QColor(200, 200, 200), true, true);
    // A fixed range passes Lower, Upper and flag 1; otherwise both bounds and the flag go as 0.
    chart.AxisScaleStyle(axis.FixedRange ? axis.Lower : 0, axis.FixedRange ? axis.Upper : 0, 5, 5,
                         axis.FixedRange ? 1 : 0, axis.Picture);
    chart.AxisTitleStyle(axis.Title, QString());
}
}  // namespace

void ShowArchiveGraph(ChartComponent& chart, const ArchiveGraphDrawing& d) {
    // A drawing not marked Drawn leaves the chart's earlier content untouched.
    if (!d.Drawn) return;
    chart.Reset();
    chart.NewGraph(d.Title);
    chart.GraphTitleStyle(QString(), QStringLiteral("12|bold"));
    chart.SetGraphAllowDragging(false);
    chart.PlotAreaColors(White, White);
    chart.BorderStyle(White);
    chart.SelectXaxis();
    chart.AxisTitleStyle(d.XTitle, QString());
    chart.AxisGridStyle(QColor(211, 211, 211), QColor(211, 211, 211), true, true);
    chart.AxisScaleStyle(d.XStart, d.XEnd, 5, 10, 1, d.XPicture);
    chart.AxisLabelStyle(QStringLiteral("bold"));
    if (d.HasY2) {
        chart.AddAxis(d.Y2.Title);
        ApplyYAxis(chart, d.Y2, 2);
    }
    for (const ArchiveGraphDataSet& set : d.DataSets) {
        chart.SelectYaxis(set.Axis);
        chart.NewDataSet(set.Legend, true);
        chart.SymbolStyle(ColorFromPacked(set.Color), 2, set.LimitLine ? Qt::DashLine : Qt::SolidLine, 0);
        // The set is looked up by the current count, right after NewDataSet added it.
        QCPGraph* graph = chart.DataSet(chart.DataSetCount());
        QVector<double> keys, values;
        keys.reserve(qsizetype(set.Points.size()));
        values.reserve(qsizetype(set.Points.size()));
        for (const auto& [x, y] : set.Points) {
            keys << x;
            values << y;
        }
        // The true argument tells the graph the keys are already sorted, so Points must come in
        // ascending x.
        graph->setData(keys, values, true);
    }
    ApplyYAxis(chart, d.Y, 1);
    chart.Refresh();
}

void ShowArchiveMainAxis(ChartComponent& chart, const ArchiveGraphAxis& axis) {
    ApplyYAxis(chart, axis, 1);
    chart.Refresh();
}
