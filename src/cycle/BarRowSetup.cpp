/*
 * Fills a bar-graph row from a probe record, then sets its look for the switched-off, switched-on,
 * no-value and failure states. PrepareBarRow sets the range, the limit marks, the caption, the
 * unit and the signal symbol. Each Show function afterwards overwrites only the colours and the
 * value text it owns, and all but ShowSwitchedOn put the bar back at BarMin.
 */
#include "cycle/BarRowSetup.h"
#include "cycle/CycleState.h"
#include "cycle/StatusColours.h"
#include "displays/BarRow.h"
#include "setup/ProbeRecord.h"
#include <cmath>

// A lower range of 1 or less, zero and negatives included, becomes 1, so ln gives 0 and the bar
// start is always defined.
float BarRangeMinOf(const ProbeRecord& probe) { return probe.RangeMin > 1 ? probe.RangeMin : 1.0f; }

void PrepareBarRow(BarRow& row, int slot, const ProbeRecord& probe) {
    // A range end that has no logarithm leaves the bar's end as it was.
    if (probe.RangeMax > 0) row.BarMax = std::log(static_cast<double>(probe.RangeMax));
    row.BarMin = std::log(static_cast<double>(BarRangeMinOf(probe)));
    row.BarBack = rowcolours::WindowBack;
    row.CaptionBack = rowcolours::WindowBack;

    const float limits[3] = {probe.Alarm1, probe.Alarm2, probe.Alarm3};
    const double span = row.BarMax - row.BarMin;
    for (int n = 0; n < 3; ++n) {
        // A limit above the range end is drawn at the end. With range 1..1000, limit 10 gives a
        // mark at ln 10 / ln 1000 = 1/3. A limit of zero or less, or an empty span, keeps the mark
        // as it was.
        const float limit = limits[n] > probe.RangeMax ? probe.RangeMax : limits[n];
        if (limit > 0 && span != 0)
            row.LimitMarks[n] = (std::log(static_cast<double>(limit)) - row.BarMin) / span;
    }

    row.Caption = QString::number(slot) + QStringLiteral(" - ") + probe.Name;
    if (probe.Unit == QLatin1String("uSv/h") || probe.Unit == QLatin1String("uGy/h")) {
        row.MicroVisible = true;
        // "uSv/h" becomes "Sv/h", with the micro sign drawn apart.
        row.UnitText = probe.Unit.right(4);
    } else {
        row.MicroVisible = false;
        row.UnitText = probe.Unit;
    }
    // The symbol is hidden only for the exact text "Ne / Ne".
    row.SignalVisible = probe.EmailSignal != QLatin1String("Ne / Ne");
}

void ShowSwitchedOff(BarRow& row) {
    const StatusColourPair off = *StatusColoursFor(QChar(probestatus::Off));
    row.CaptionBack = rowcolours::WindowBack;
    row.ValueBack = off.back;
    row.ValueFore = off.fore;
    row.ValueText = QStringLiteral("VYPNUTO");
    row.UnitBack = off.back;
    row.UnitFore = off.fore;
    row.JednFore = rowcolours::Black;
    row.MicroFore = rowcolours::Black;
    row.CaptionFore = rowcolours::Black;
    row.BarValue = row.BarMin;
}

void ShowSwitchedOn(BarRow& row, bool servedByStation) {
    row.CaptionBack = servedByStation ? rowcolours::FileSource : rowcolours::OwnSource;
    row.JednFore = rowcolours::White;
    row.CaptionFore = rowcolours::White;
}

void ShowBeforeFirstValue(BarRow& row) {
    // A default-constructed row supplies the look a row has before its first value.
    const BarRow first;
    row.ValueText = first.ValueText;
    row.ValueBack = first.ValueBack;
    row.ValueFore = first.ValueFore;
    row.UnitBack = first.UnitBack;
    row.UnitFore = first.UnitFore;
    row.MicroFore = first.MicroFore;
    row.BarValue = row.BarMin;
}

void ShowFailure(BarRow& row) {
    const StatusColourPair failure = *StatusColoursFor(QChar(probestatus::Failure));
    row.ValueText = QStringLiteral("ERROR");
    row.ValueBack = failure.back;
    row.ValueFore = failure.fore;
    row.UnitBack = failure.back;
    row.UnitFore = failure.fore;
    row.MicroFore = failure.fore;
    row.BarValue = row.BarMin;
}
