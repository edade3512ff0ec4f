#pragma once
#include "cycle/StatusColours.h"
#include "cycle/ValueCaption.h"
#include <QString>
#include <array>
#include <optional>

// Everything one row of the bar-graph window shows for one probe slot. The cycle writes it,
// the window only renders it. Element names in brackets are the window's controls.
struct BarRow {
    // [POPIS] "n - name"; the back colour tells where the data come from.
    QString Caption = QStringLiteral("Signal");
    ColourValue CaptionBack = rowcolours::WindowBack;
    ColourValue CaptionFore = rowcolours::Black;

    // [hodnota] the displayed value or a state word ("VYPNUTO", "ERROR", "ZAPNUTO").
    QString ValueText = FirstValueCaption();
    ColourValue ValueBack = rowcolours::DesignBack;
    ColourValue ValueFore = rowcolours::DesignFore;

    // [jednotka] the unit ("Sv/h" for "uSv/h", the micro sign [RAD] shown over it).
    QString UnitText;
    ColourValue UnitBack = rowcolours::DesignBack;
    ColourValue UnitFore = rowcolours::DesignFore;
    bool MicroVisible = false;
    ColourValue MicroFore = rowcolours::DesignFore;

    // [JEDN] only its colour is ever set.
    ColourValue JednFore = rowcolours::Black;

    // [SIG] the probe signals alarms by e-mail or sound.
    bool SignalVisible = false;

    // [bar] logarithmic bar: Min, Max and Value are natural logarithms.
    double BarMin = 0;
    double BarMax = 100;
    double BarValue = 0;
    std::optional<ColourValue> BarColour;  // none: the system's bar colour
    ColourValue BarBack = rowcolours::WindowBack;

    // [Line1..Line3] where each limit mark crosses the bar, as a fraction of the bar's width
    // from its left edge (below 0: left of the bar); none until first placed.
    std::array<std::optional<double>, 3> LimitMarks{};

    bool operator==(const BarRow&) const = default;
};
