/*
 * Draws one detector's spectrum: it resets the chart, styles the plot area and axes, fixes X at
 * 0..100, plots each channel's count against its channel number, and takes the Y top from
 * aerosolscale, which also updates the caller's remembered scale and shared maximum. The legend
 * names the side and the spectrum time.
 */
#include "devices/ui/AerosolSpectrumChart.h"

#include "archive/ui/ChartColours.h"
#include "comm/AerosolMonitorCommands.h"
#include "devices/AerosolSpectrumScale.h"

namespace {
// Light red for the left detector, light blue for the right one, as the monitor's own
// display shows them.
const QColor kLeftColor(255, 0, 0);
const QColor kRightColor(0, 0, 255);
}  // namespace

// Any side other than 1 reads as P, so side 2 with time 600 gives "Spectrum P T = 600 [s]".
QString AerosolSpectrumLegend(int side, int spectrumTime) {
    return QStringLiteral("Spectrum ") + (side == 1 ? u'L' : u'P') + QStringLiteral(" T = ") +
           QString::number(spectrumTime) + QStringLiteral(" [s]");
}

void DrawAerosolSpectrum(ChartComponent& chart, int side, const AerosolReplies& replies,
                         double& scale, double& graphYMax) {
    // Side 1 takes the Left spectrum; every other value takes Right.
    const auto& counts = replies.AerosolSpectra[side == 1 ? AerosolReplies::Left : AerosolReplies::Right];
    chart.Reset();
    chart.NewGraph(QStringLiteral("Spectrum"));
    chart.PlotAreaColors(chartcolours::White, QColor(220, 220, 220));
    chart.BorderStyle(QColor(220, 220, 220));
    chart.LegendTableStyle(QString());
    chart.GraphTitleStyle(QString(), QStringLiteral("11|bold"));

    chart.SelectXaxis();
    chart.AxisGridStyle(chartcolours::Grid, chartcolours::Grid, true, true);
    chart.AxisScaleStyle(0, 100, 5, 10, 1, QStringLiteral("#0"));
    chart.AxisTitleStyle(QStringLiteral("Kanál"), QString());

    chart.NewDataSet(AerosolSpectrumLegend(side, replies.AerosolSpectrumExtra), true);
    chart.SymbolStyle(side == 1 ? kLeftColor : kRightColor, 1, Qt::SolidLine, 0);
    for (int channel = 1; channel <= AerosolReplies::SpectrumChannels; ++channel)
        chart.AddDataPoint(channel, counts[std::size_t(channel - 1)]);
    // The maximum is taken before the Y axis is styled, because DrawingTop needs it to choose the
    // top.
    graphYMax = aerosolscale::SpectrumMaximum(counts);

    chart.SelectYaxis();
    chart.AxisGridStyle(chartcolours::Grid, chartcolours::Grid, true, true);
    chart.AxisTitleStyle(QStringLiteral("N [Imp]"), QString());
    const double top = aerosolscale::DrawingTop(graphYMax, scale);
    chart.AxisScaleStyle(0, top, 5, 5, 1, QStringLiteral("0.00E+00"));
    chart.Refresh();
}
