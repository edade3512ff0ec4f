/*
 * Fixed texts for the About and splash windows, and the two steps that scale the demonstration
 * amplitude.
 */
#include "shell/ProgramInfo.h"

namespace programinfo {

namespace {
constexpr float DemoFactorCeiling = 1e38f;
}

QString Title() { return QStringLiteral("ZOLT"); }

QString Version() {
    // Joins the three build macros with dots: 2, 1 and 7 give "2.1.7".
    return QStringLiteral("%1.%2.%3").arg(ZOLT_VERSION_MAJOR).arg(ZOLT_VERSION_MINOR).arg(
        ZOLT_VERSION_PATCH);
}

QString Description() {
    return QStringLiteral("Program na komunikaci se sítí VEX sestavené ze sond produkce HVT");
}

QString Disclaimer() {
    return QStringLiteral("Upozornění: Tento program je chráněn autorským právem. "
                          "Neoprávněné kopírování nebo šíření programu nebo jeho části "
                          "je zakázáno.");
}

QString Maker() { return QStringLiteral("Vývojáři ZOLT"); }

float DemoFactorAfterIconClick(float factor) {
    // Beyond the ceiling the next value would not fit a single-precision number.
    if (factor > DemoFactorCeiling / 10) return factor;
    // 1e37 is not above the limit and becomes 1e38; 2e37 is above it and comes back unchanged.
    return factor * 10;
}

float DemoFactorAfterLabelClick(float factor) {
    const float divided = factor / 10;
    // 5 becomes 1, not 0.5; 100 becomes 10.
    return divided < 1 ? 1.0f : divided;
}

}  // namespace programinfo
