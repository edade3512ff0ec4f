#include "shell/AerosolSettingsFile.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "shell/SettingsLines.h"
#include "shell/Station.h"
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString AerosolFilePath(const Station& station) {
    return StationFolder::FindCaseInsensitive(station.folder.Root(), StationFolder::Aerosol);
}

void ReadIntegralMode(SettingsLines& file, StationSettings& s) {
    const auto line = file.Line(2);
    // A missing line is not a problem; the current mode stays.
    if (!line) return;
    // A text that is not a number, or whose leading number ToByte rejects, leaves the mode
    // unchanged and is noted as bad.
    const auto mode = numbers::IsNumber(*line)
                          ? numbers::ToByte(numbers::LeadingNumber(*line))
                          : std::nullopt;
    if (mode)
        s.AerosolIntegralMode = *mode;
    else
        file.NoteBadValue(2);
}

// A number (not 0 is on) or exactly "True" / "False"; any other word is off.
void ReadTapeShiftEnabled(SettingsLines& file, StationSettings& s) {
    const auto line = file.Line(4);
    if (!line) return;
    // The words must match case and all: "true" is not a number either, so it falls to the last
    // branch, turns the shift off and is noted.
    if (*line == QLatin1String("True")) {
        s.TapeShiftEnabled = true;
    } else if (*line == QLatin1String("False")) {
        s.TapeShiftEnabled = false;
    } else if (numbers::IsNumber(*line)) {
        // For example, "2" turns the shift on and "0" turns it off.
        s.TapeShiftEnabled = numbers::LeadingNumber(*line) != 0;
    } else {
        s.TapeShiftEnabled = false;
        file.NoteBadValue(4);
    }
}

void ReadTapeShiftTime(SettingsLines& file, StationSettings& s) {
    const auto line = file.Line(6);
    if (!line) return;
    // An unreadable time keeps the stored one and is noted.
    if (const auto time = ParseTimeOfDay(*line))
        s.TapeShiftTime = *time;
    else
        file.NoteBadValue(6);
}

}  // namespace

std::optional<QTime> ParseTimeOfDay(const QString& text) {
    // The pattern takes an optional day, month and year separated by ".", "/" or "-", then an
    // optional hours:minutes with optional seconds. It is anchored, so any other text fails to
    // match.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(?:(\d{1,2})[./-](\d{1,2})[./-](\d{2,4}))?\s*)"
        R"((?:(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = pattern.match(text);
    const bool hasDate = m.hasMatch() && !m.captured(1).isEmpty();
    const bool hasTime = m.hasMatch() && !m.captured(4).isEmpty();
    // Blank text matches the pattern with neither part present, so it is rejected here together
    // with non-matching text.
    if (!hasDate && !hasTime) return std::nullopt;
    if (hasDate) {
        int year = m.captured(3).toInt();
        // Only a two-digit year gets 2000 added; three or four digits are used as written.
        if (m.captured(3).size() <= 2) year += 2000;
        // The day comes first in the text. An impossible date, such as day 31 of month 2, rejects
        // the whole value even though the date itself is dropped.
        if (!QDate(year, m.captured(2).toInt(), m.captured(1).toInt()).isValid())
            return std::nullopt;
    }
    if (!hasTime) return QTime(0, 0, 0);
    // Missing seconds capture as empty and convert to 0, so "6:30" gives 6:30:00. An hour of 25
    // makes the QTime invalid and returns nullopt.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!time.isValid()) return std::nullopt;
    return time;
}

QString LoadOrWriteAerosolSettings(Station& station) {
    // The first start writes the file from the current settings instead of reading it.
    if (QFileInfo::exists(AerosolFilePath(station))) return ReadAerosolSettings(station);
    return SaveAerosolSettings(station);
}

QString ReadAerosolSettings(Station& station) {
    SettingsLines file(StationFolder::Aerosol, linefile::Read(AerosolFilePath(station)));
    ReadIntegralMode(file, station.settings);
    ReadTapeShiftEnabled(file, station.settings);
    ReadTapeShiftTime(file, station.settings);
    return file.Problems();
}

QString SaveAerosolSettings(const Station& station) {
    const StationSettings& s = station.settings;
    const QStringList lines = {
        QStringLiteral("[mod AERO, =0 cps, =1 integral]"),
        numbers::PrintInteger(s.AerosolIntegralMode),
        QStringLiteral("[Posun pásky TRUE/FALSE]"),
        s.TapeShiftEnabled ? QStringLiteral("True") : QStringLiteral("False"),
        QStringLiteral("[Posun pásky CAS]"),
        // A time of day alone, without a leading zero in the hour: "0:00:00".
        (s.TapeShiftTime.isValid() ? s.TapeShiftTime : QTime(0, 0, 0))
            .toString(QStringLiteral("H:mm:ss")),
    };
    QString error;
    // Success returns an empty string, which means no banner; a failure names the file and the
    // write error.
    if (linefile::Write(AerosolFilePath(station), lines, linefile::LastLine::Terminated, &error))
        return {};
    return QStringLiteral("Soubor %1 nelze zapsat: %2").arg(StationFolder::Aerosol, error);
}
