#include "shell/PcSettingsFile.h"
#include "common/DateTexts.h"
#include "common/LineFile.h"
#include "shell/Station.h"
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace {

const QString kMessageTitle = QStringLiteral("ZOLT");

QString PcSettingsPath(const Station& station) {
    // The file is looked up in the station's root without regard to letter case, so a name in
    // other capitals is still found.
    return StationFolder::FindCaseInsensitive(station.folder.Root(), StationFolder::PcSettings);
}

// Read compares with "True" exactly, so only this text brings a switch back as true; any other
// text reads back as false.
QString TrueFalse(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString Write(const Station& station) {
    const StationSettings& s = station.settings;
    const QStringList lines = {
        QStringLiteral("[Casove zobrazeni archivu Od.. Do..]"),
        datetexts::DateTime(s.ArchiveFrom),
        datetexts::DateTime(s.ArchiveTo),
        QStringLiteral("[Nastaveni modu BREN]"),
        TrueFalse(s.BurstRecordMode),
        QStringLiteral("[Nacteni mapy a poloh z NET]"),
        TrueFalse(s.NetMapOption),
    };
    QString error;
    if (linefile::Write(PcSettingsPath(station), lines, linefile::LastLine::Terminated, &error))
        return {};
    return error.isEmpty() ? QStringLiteral("Soubor nelze zapsat") : error;
}

// A stored time: a line of 9 characters or fewer stands for now.
std::optional<QDateTime> ReadTime(const QString& line, const QDateTime& now) {
    if (line.size() <= 9) return now;
    QString text = line;
    return datetexts::ParseDateTime(datetexts::DateDotsToSlashes(text));
}

// Reads what the file holds; the first thing that fails ends the reading with its reason,
// and whatever was read before it stays.
QString Read(Station& station) {
    const QString path = PcSettingsPath(station);
    if (!QFileInfo::exists(path)) return QStringLiteral("Soubor nenalezen");
    const auto lines = linefile::Read(path);
    if (!lines) return QStringLiteral("Soubor nelze otevřít");
    // The lookup is 1-based: with five lines, line(5) is the last one and line(6) is nullopt.
    const auto line = [&](int n) -> std::optional<QString> {
        return n <= lines->size() ? std::optional<QString>(lines->at(n - 1)) : std::nullopt;
    };
    const QString truncated = QStringLiteral("Neočekávaný konec souboru");
    StationSettings& s = station.settings;
    const QDateTime now = station.clock.Now();

    if (!line(1) || !line(2)) return truncated;
    const auto from = ReadTime(*line(2), now);
    if (!from) return QStringLiteral("Chybné datum a čas na řádku 2");
    // Values are stored as soon as they are read. After a later failure the recovery replaces the
    // range, but switches read before it keep what was read.
    s.ArchiveFrom = *from;
    if (!line(3)) return truncated;
    const auto to = ReadTime(*line(3), now);
    if (!to) return QStringLiteral("Chybné datum a čas na řádku 3");
    s.ArchiveTo = *to;
    if (!line(4) || !line(5)) return truncated;
    s.BurstRecordMode = *line(5) == QLatin1String("True");
    if (!line(6) || !line(7)) return truncated;
    s.NetMapOption = *line(7) == QLatin1String("True");
    return {};
}

// For a reason R it returns "Soubor <StationFolder::PcSettings>: R", followed by the rewrite's own
// error when that rewrite fails too.
QString RecoverWithDefaultRange(Station& station, const QString& reason, bool tell) {
    if (tell)
        station.prompt.Tell(Prompt::Icon::None, kMessageTitle, reason + QStringLiteral("( ") +
                                               QDir::toNativeSeparators(station.folder.File(
                                                   StationFolder::PcSettings)) +
                                               QStringLiteral(" )"));
    const QDateTime now = station.clock.Now();
    station.settings.ArchiveFrom = now.addDays(-1);
    station.settings.ArchiveTo = now.addDays(1);
    const QString error = Write(station);
    const QString text = QStringLiteral("Soubor %1: %2").arg(StationFolder::PcSettings, reason);
    return error.isEmpty() ? text
                           : text + QStringLiteral("; nelze zapsat: ") + error;
}

}  // namespace

// A failed write in mode 0 also ends in recovery, which writes the file a second time with the
// reset range.
QString LoadSavePcSettings(Station& station, int mode, bool tell) {
    QString reason;
    if (mode == 1)
        reason = Read(station);
    else if (mode == 0)
        reason = Write(station);
    else
        return {};
    return reason.isEmpty() ? QString() : RecoverWithDefaultRange(station, reason, tell);
}
