/*
 * Builds an ArchiveGraphDrawing from the last query's arrays in station.archive: GraphBuilder adds
 * one data set per series, scaled by unit group, and, when a single series is asked for with
 * limits on, three alarm lines of the probe in ArchiveProbe. Series points raise archive.GraphYMax
 * and limit lines overwrite it; MainAxis then reads it for a log axis's top, and ScaleArchiveGraph
 * rescales from it.
 */
#include "archive/ArchiveGraph.h"
#include "shell/Station.h"
#include <algorithm>
#include <array>

namespace {
constexpr int LimitLinePoints = 1000;
constexpr std::uint32_t AlarmOrange = 0x80FF;

enum class UnitGroup { DoseRate, CountActivity, Other };
// Units match exactly, letter case included; anything else, empty text too, is Other, which axis
// mode 1 leaves undrawn.
UnitGroup GroupOfUnit(const QString& unit) {
    if (unit == QLatin1String("uSv/h") || unit == QLatin1String("uGy/h")) return UnitGroup::DoseRate;
    if (unit == QLatin1String("cps") || unit == QLatin1String("Bq/m3") || unit == QLatin1String("Bq/l"))
        return UnitGroup::CountActivity;
    return UnitGroup::Other;
}

class GraphBuilder {
public:
    GraphBuilder(Station& station, const ArchiveGraphOptions& options, int rowCount)
        : station_(station), archive_(station.archive), options_(options), rowCount_(rowCount) {}

    // The reference is into DataSets and may dangle after the next NewDataSet, so each set is
    // filled before another is added.
    ArchiveGraphDataSet& NewDataSet(const QString& legend, std::uint32_t color, int axis) {
        drawing.DataSets.push_back({legend, color, axis, false, {}});
        return drawing.DataSets.back();
    }

    // The points of series k (from 0) within the range; values times the factor.
    void AddSeriesPoints(ArchiveGraphDataSet& set, int k, double factor) {
        // No more rows than the arrays hold.
        const int rows = std::min(rowCount_, ArchiveState::GraphPointCount);
        if (archive_.ArchiveGraphPoints.empty()) return;
        set.Points.reserve(std::size_t(rows));
        for (int j = 0; j < rows; ++j) {
            const GraphPoint& p = archive_.GraphPointAt(k, j);
            // Rows without a record carry time 0 and lie before any range.
            if (p.Time == 0 || !(options_.RangeStart <= p.Time)) continue;
            const double y = p.Value * factor;
            set.Points.emplace_back(p.Time, y);
            if (y > archive_.GraphYMax) archive_.GraphYMax = y;
        }
    }

    // The three limits of the last ticked probe as lines across the range.
    void AddLimitLines(double factor, int axis) {
        const int slot = archive_.ArchiveProbe;
        if (slot < 1 || slot > station_.probes.ProbeSlotCount) return;
        const ProbeRecord& probe = station_.probes[slot];
        const std::array<float, 3> limits{probe.Alarm1, probe.Alarm2, probe.Alarm3};
        const std::array<std::uint32_t, 3> colors{PaletteColor(14), AlarmOrange, PaletteColor(12)};
        for (int n = 0; n < 3; ++n) {
            ArchiveGraphDataSet& set =
                NewDataSet(QStringLiteral("Alarm %1").arg(n + 1), colors[std::size_t(n)], axis);
            set.LimitLine = true;
            const double t0 = options_.RangeStart;
            // Points run from t0 + step to RangeEnd: a one-day range gives steps of 0.001 day, the
            // first point at t0 + 0.001.
            const double step = (options_.RangeEnd - options_.RangeStart) / LimitLinePoints;
            const double y = double(limits[std::size_t(n)]) * factor;
            set.Points.reserve(LimitLinePoints);
            for (int m = 1; m <= LimitLinePoints; ++m) set.Points.emplace_back(t0 + m * step, y);
        }
        // The axis must reach the third line as drawn.
        archive_.GraphYMax = double(probe.Alarm3) * factor;
    }

    ArchiveGraphDrawing drawing;

private:
    Station& station_;
    ArchiveState& archive_;
    const ArchiveGraphOptions& options_;
    int rowCount_;
};

ArchiveGraphAxis MainAxis(const QString& title, bool log, double upperFactor, double yMax) {
    ArchiveGraphAxis axis;
    axis.Title = title;
    axis.Log = log;
    axis.Picture = QStringLiteral("0.00E+00");
    if (log) {
        axis.FixedRange = true;
        axis.Lower = 1;
        axis.Upper = upperFactor * yMax;
    }
    return axis;
}
}  // namespace

std::uint32_t PaletteColor(int index) {
    static constexpr std::array<std::uint32_t, 16> palette{
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // Out-of-range indexes clamp: -3 reads black, 20 white.
    return palette[std::size_t(std::clamp(index, 0, 15))];
}

ArchiveGraphDrawing DrawArchiveGraph(Station& station, int seriesCount, int rowCount,
                                     const ArchiveGraphOptions& options) {
    // No rows: Drawn stays false and GraphYMax keeps its value.
    if (rowCount <= 0) return {};
    ArchiveState& archive = station.archive;
    GraphBuilder builder(station, options, rowCount);
    ArchiveGraphDrawing& d = builder.drawing;
    d.Drawn = true;
    d.Title = QStringLiteral("Archiv záznamů");
    d.XTitle = QStringLiteral("Datum / Čas");
    d.XStart = options.RangeStart;
    d.XEnd = options.RangeEnd;
    d.XPicture = QStringLiteral("dd.mm.yy\nhh:nn");
    archive.GraphYMax = 0;

    // The clamp bounds the loops; oneWithLimits reads the unclamped count, so it holds only when
    // exactly one series was asked for.
    const int series = std::clamp(seriesCount, 0, ArchiveState::GraphSeriesCount);
    const bool oneWithLimits = seriesCount == 1 && options.LimitLines;
    if (options.AxisMode == 0) {
        for (int k = 1; k <= series; ++k) {
            const QString& unit = archive.ArchiveGraphUnits[std::size_t(k - 1)];
            ArchiveGraphDataSet& set = builder.NewDataSet(
                archive.ArchiveGraphNames[std::size_t(k - 1)] + QStringLiteral("  [") + unit + u']',
                PaletteColor(k), 1);
            // Dose rates are stored in thousandths of the unit shown.
            builder.AddSeriesPoints(set, k - 1, GroupOfUnit(unit) == UnitGroup::DoseRate ? 1000.0 : 1.0);
            // With one series this runs once, after its points, so GraphYMax ends as the third
            // limit.
            if (oneWithLimits) builder.AddLimitLines(1.0, 1);
        }
        d.Y = MainAxis(QStringLiteral("Odezva"), archive.GraphLogScale, 1.5, archive.GraphYMax);
    } else if (options.AxisMode == 1) {
        QString mainTitle;
        for (int k = 1; k <= series; ++k) {
            const QString& unit = archive.ArchiveGraphUnits[std::size_t(k - 1)];
            const QString& name = archive.ArchiveGraphNames[std::size_t(k - 1)];
            switch (GroupOfUnit(unit)) {
            case UnitGroup::DoseRate: {
                // The main axis takes the unit of the last dose-rate series; with none its title
                // stays empty.
                mainTitle = unit;
                ArchiveGraphDataSet& set =
                    builder.NewDataSet(name + QStringLiteral(" [") + unit + u']', PaletteColor(k), 1);
                builder.AddSeriesPoints(set, k - 1, 1.0);
                // Values stay as stored here, so the limits are divided by 1000 instead: the same
                // ratio as axis mode 0, which multiplies values and keeps limits.
                if (oneWithLimits) builder.AddLimitLines(1.0 / 1000.0, 1);
                break;
            }
            case UnitGroup::CountActivity: {
                // Count and activity series go to the second axis, titled by the last such unit;
                // its range stays with the chart.
                d.HasY2 = true;
                d.Y2.Title = unit;
                d.Y2.Picture = QStringLiteral("#0.00");
                ArchiveGraphDataSet& set =
                    builder.NewDataSet(name + QStringLiteral("  [") + unit + u']', PaletteColor(k), 2);
                builder.AddSeriesPoints(set, k - 1, 1.0);
                if (oneWithLimits) builder.AddLimitLines(1.0, 2);
                break;
            }
            case UnitGroup::Other:
                break;
            }
        }
        d.Y = MainAxis(mainTitle, archive.GraphLogScale, 1.1, archive.GraphYMax);
    }
    // Any AxisMode other than 0 or 1 returns titles and the X range only, with Drawn true.
    return d;
}

void ScaleArchiveGraph(Station& station, ArchiveGraphDrawing& drawing, double factor) {
    ArchiveState& archive = station.archive;
    // Clearing the flag in the state too makes the next DrawArchiveGraph build a linear main axis,
    // unless something sets it again.
    archive.GraphLogScale = false;
    // Calls compound: two presses with factor 2 take a maximum of 10 to 40.
    archive.GraphYMax *= factor;
    drawing.Y.Log = false;
    drawing.Y.FixedRange = true;
    drawing.Y.Lower = 0;
    drawing.Y.Upper = archive.GraphYMax;
    drawing.Y.Picture = QStringLiteral("0.0 E+00");
}
