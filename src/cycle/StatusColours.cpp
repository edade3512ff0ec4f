/*
 * Gives the packed colours for the sixteen palette numbers and for each probe status code, which
 * gets a background and a foreground.
 */
#include "cycle/StatusColours.h"
#include "cycle/CycleState.h"

ColourValue PaletteColour(int index) {
    static constexpr ColourValue palette[16] = {
        Rgb(0, 0, 0),       Rgb(0, 0, 128),     Rgb(0, 128, 0),     Rgb(0, 128, 128),
        Rgb(128, 0, 0),     Rgb(128, 0, 128),   Rgb(128, 128, 0),   Rgb(192, 192, 192),
        Rgb(128, 128, 128), Rgb(0, 0, 255),     Rgb(0, 255, 0),     Rgb(0, 255, 255),
        Rgb(255, 0, 0),     Rgb(255, 0, 255),   Rgb(255, 255, 0),   Rgb(255, 255, 255)};
    // Any index outside 0..15 falls back to entry 0, black, so a bad number never reads past the
    // table.
    return index >= 0 && index < 16 ? palette[index] : palette[0];
}

std::optional<StatusColourPair> StatusColoursFor(QChar code) {
    // Any code without a case here yields nullopt rather than a default pair.
    switch (code.unicode()) {
    case probestatus::Normal: return StatusColourPair{Rgb(0, 255, 0), Rgb(0, 0, 0)};
    case probestatus::Alarm1: return StatusColourPair{Rgb(255, 255, 0), Rgb(0, 0, 0)};
    // Only alarm 2 pairs its orange with a cyan foreground rather than black or white.
    case probestatus::Alarm2: return StatusColourPair{Rgb(255, 128, 0), Rgb(0, 255, 255)};
    case probestatus::Alarm3: return StatusColourPair{Rgb(255, 0, 0), Rgb(255, 255, 255)};
    case probestatus::Failure: return StatusColourPair{Rgb(250, 120, 250), Rgb(0, 0, 0)};
    case probestatus::Off: return StatusColourPair{Rgb(220, 220, 220), Rgb(0, 0, 0)};
    default: return std::nullopt;
    }
}
