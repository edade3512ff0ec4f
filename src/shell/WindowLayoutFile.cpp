#include "shell/WindowLayoutFile.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "shell/SettingsLines.h"
#include "shell/Station.h"
#include <QDir>

namespace {

// A whole number: the line must be a number and its leading number must be taken by ToInt16, else
// the line is noted as bad; a missing line gives an empty value and is not noted here.
std::optional<int> ReadWhole(SettingsLines& file, int number) {
    const auto line = file.Line(number);
    if (!line) return std::nullopt;
    const auto value = numbers::IsNumber(*line)
                           ? numbers::ToInt16(numbers::LeadingNumber(*line))
                           : std::nullopt;
    if (!value) file.NoteBadValue(number);
    return value ? std::optional<int>(*value) : std::nullopt;
}

// A million pixels either way is more than any desktop spans, and in twips it stays far
// inside what the window code's whole numbers hold.
constexpr float FarthestTwips = 1e6f * 15;

// A position or size in twips; lowest..FarthestTwips, else noted as bad and left empty.
std::optional<float> ReadTwips(SettingsLines& file, int number, float lowest) {
    const auto line = file.Line(number);
    if (!line) return std::nullopt;
    const double value = numbers::LeadingNumber(*line);
    // The negated range test also turns away a NaN, which fails both bounds; a width of -30 is
    // below 0 and noted as bad, while a top of -30 passes as a position.
    if (!numbers::IsNumber(*line) || !(value >= lowest && value <= FarthestTwips)) {
        file.NoteBadValue(number);
        return std::nullopt;
    }
    // Whole twips up to 15,000,000 fit a float exactly; a fraction of a twip may round.
    return static_cast<float>(value);
}
std::optional<float> ReadPosition(SettingsLines& file, int number) {
    return ReadTwips(file, number, -FarthestTwips);
}
std::optional<float> ReadSize(SettingsLines& file, int number) { return ReadTwips(file, number, 0); }

// True when the folder holds the file under exactly this name, whatever else it holds.
bool HasExactName(const QString& folder, const QString& name) {
    // The folder's listing is searched instead of testing the path, so a file named zolt.ini is
    // not taken on a file system that ignores case; hidden files count too.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).contains(name, Qt::CaseSensitive);
}

}  // namespace

QString ReadWindowLayoutFile(const QString& path, WindowLayout& layout) {
    SettingsLines file(StationFolder::WindowLayout, linefile::Read(path));
    // Cleared first, so that no value from an earlier layout survives a line that is missing or
    // bad here.
    layout = {};
    layout.MainWindowState = ReadWhole(file, 2);
    layout.MainTop = ReadPosition(file, 4);
    layout.MainLeft = ReadPosition(file, 6);
    layout.MainWidth = ReadSize(file, 8);
    layout.MainHeight = ReadSize(file, 10);
    layout.BarGraphWindowState = ReadWhole(file, 12);
    layout.Map1WindowState = ReadWhole(file, 14);
    layout.Map2WindowState = ReadWhole(file, 16);
    layout.WindowArrangement = ReadWhole(file, 18);
    return file.Problems();
}

QString WriteWindowLayoutFile(const QString& path, const WindowLayout& layout) {
    // With value_or(0), all nine values are always written, so a later read finds none of them
    // missing.
    const auto whole = [](const std::optional<int>& v) { return numbers::PrintInteger(v.value_or(0)); };
    const auto single = [](const std::optional<float>& v) {
        return numbers::PrintNumber(v.value_or(0.0f), true);
    };
    const QStringList lines = {
        QStringLiteral("[FRM_hlavni WINDOWSTATE]"),  whole(layout.MainWindowState),
        QStringLiteral("[FRM_hlavni TOP]"),          single(layout.MainTop),
        QStringLiteral("[FRM_hlavni LEFT]"),         single(layout.MainLeft),
        QStringLiteral("[FRM_hlavni WIDTH]"),        single(layout.MainWidth),
        QStringLiteral("[FRM_hlavni HEIGHT]"),       single(layout.MainHeight),
        QStringLiteral("[FRM_bargraf WINDOWSTATE]"), whole(layout.BarGraphWindowState),
        QStringLiteral("[FRM_mapa_1 WINDOWSTATE]"),  whole(layout.Map1WindowState),
        QStringLiteral("[FRM_mapa_2 WINDOWSTATE]"),  whole(layout.Map2WindowState),
        QStringLiteral("[FRM_hlavni ARRANGE]"),      whole(layout.WindowArrangement),
    };
    QString error;
    if (linefile::Write(path, lines, linefile::LastLine::Terminated, &error)) return {};
    return QStringLiteral("Soubor %1 nelze zapsat: %2").arg(StationFolder::WindowLayout, error);
}

QString LoadSaveWindowLayout(Station& station, int mode, WindowLayout& layout) {
    const QString path = station.folder.File(StationFolder::WindowLayout);
    if (mode == 1) {
        layout = {};
        // Without the file, layout stays cleared and an empty text is returned, so no warning
        // banner shows.
        if (!HasExactName(station.folder.Root(), StationFolder::WindowLayout)) return {};
        const QString problems = ReadWindowLayoutFile(path, layout);
        // Only an arrangement read from the file replaces the station's; an empty one leaves it as
        // it is.
        if (layout.WindowArrangement) station.settings.WindowArrangement = *layout.WindowArrangement;
        return problems;
    }
    if (mode == 0) {
        WindowLayout toWrite = layout;
        // The station's arrangement is written, whatever the layout passed in holds.
        toWrite.WindowArrangement = station.settings.WindowArrangement;
        return WriteWindowLayoutFile(path, toWrite);
    }
    // Any other mode reads and writes nothing and reports nothing.
    return {};
}
