#include "shell/StackSettingsFile.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "shell/SettingsLines.h"
#include "shell/Station.h"
#include <QFileInfo>
#include <cmath>

namespace {

QString StackFilePath(const Station& station) {
    return StationFolder::FindCaseInsensitive(station.folder.Root(), StationFolder::Stack);
}

// Value lines are read with a decimal comma or point, in single precision.
template <class T>
void ReadValue(SettingsLines& file, int number, T& target) {
    // A missing line leaves the target untouched and is not noted here.
    const auto line = file.Line(number);
    if (!line) return;
    if (!numbers::IsNumber(*line)) {
        file.NoteBadValue(number);
        return;
    }
    // The value goes through a float before the cast, so a double coefficient keeps only single
    // precision.
    const float value = numbers::ParseNumber(*line);
    // Text that passes the number check but parses to infinity or NaN is noted as bad, so the
    // setting keeps its old value.
    if (!std::isfinite(value)) {
        file.NoteBadValue(number);
        return;
    }
    target = static_cast<T>(value);
}

}  // namespace

QString LoadOrWriteStackSettings(Station& station) {
    // Existence is tested on the case-insensitive path, so a "komin.cfg" is read, not overwritten
    // with the start values.
    if (QFileInfo::exists(StackFilePath(station))) return ReadStackSettings(station);
    return WriteStackSettings(station);
}

QString ReadStackSettings(Station& station) {
    SettingsLines file(StationFolder::Stack, linefile::Read(StackFilePath(station)));
    StationSettings& s = station.settings;
    ReadValue(file, 2, s.StackCoefA);
    ReadValue(file, 4, s.StackCoefB);
    ReadValue(file, 6, s.StackCoefC);
    ReadValue(file, 8, s.StackCoefD);
    ReadValue(file, 10, s.StackPipeA);
    ReadValue(file, 12, s.StackPipeB);
    return file.Problems();
}

QString WriteStackSettings(const Station& station) {
    const StationSettings& s = station.settings;
    const QStringList lines = {
        QStringLiteral("[aX]"),      numbers::PrintNumber(s.StackCoefA),
        QStringLiteral("[bX]"),      numbers::PrintNumber(s.StackCoefB),
        QStringLiteral("[cX]"),      numbers::PrintNumber(s.StackCoefC),
        QStringLiteral("[dX]"),      numbers::PrintNumber(s.StackCoefD),
        QStringLiteral("[a_ROURA]"), numbers::PrintNumber(s.StackPipeA, true),
        QStringLiteral("[b_ROURA]"), numbers::PrintNumber(s.StackPipeB, true),
    };
    QString error;
    // The file is written with a terminated last line; on success the banner text is empty,
    // otherwise it names the file and the writer's own error text.
    if (linefile::Write(StackFilePath(station), lines, linefile::LastLine::Terminated, &error))
        return {};
    return QStringLiteral("Soubor %1 nelze zapsat: %2").arg(StationFolder::Stack, error);
}
