#include "archive/SharePath.h"
#include "archive/ShareFolder.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <optional>

namespace {
// One field of a comma-separated text record: blanks around it dropped, quotes removed,
// a comma ends it.
QString ReadField(const QString& line) {
    const QString text = line.trimmed();
    if (text.startsWith(u'"')) {
        const qsizetype close = text.indexOf(u'"', 1);
        return close < 0 ? text.mid(1) : text.mid(1, close - 1);
    }
    const qsizetype comma = text.indexOf(u',');
    return (comma < 0 ? text : text.left(comma)).trimmed();
}

bool ReadShareFile(Station& station, const QString& path) {
    const std::optional<QStringList> lines = linefile::Read(path);
    if (!lines || lines->size() < 2) return false;
    const std::optional<std::int16_t> enabled =
        numbers::ToInt16(numbers::LeadingNumber(ReadField(lines->at(1))));
    if (!enabled) return false;
    ArchiveState& archive = station.archive;
    archive.SharePath = ReadField(lines->at(0));
    archive.SharePathCopy = archive.SharePath;
    archive.ShareDatabasePath = archive.SharePath + QStringLiteral("/DATABASE");
    archive.ShareEnabled[0] = *enabled;
    return true;
}

// The folder as line 1 holds it: plain, as stations already in service write it, unless the reader would
// not give it back so (a comma ends the field, blanks around it are dropped); then in
// double quotes, which the reader removes.
QString FolderField(const QString& folder) {
    const bool plainReadsBack = !folder.contains(u',') && folder == folder.trimmed();
    return plainReadsBack ? folder : u'"' + folder + u'"';
}

// A setting that publishes into the station folder itself would copy every file onto itself
// and fail in every cycle: the station publishes nothing and says why, once, here. The file
// keeps the operator's setting. Only the station's own file systems are looked at, so a share
// that does not answer holds neither the start-up nor the window.
bool NamesTheStationFolder(const Station& station, const QString& folder) {
    return sharefolder::IsStationFolder(station.folder.Root(), folder);
}

void StopPublishingIntoTheStationFolder(Station& station) {
    ArchiveState& archive = station.archive;
    if (!archive.ShareOn() || !NamesTheStationFolder(station, archive.SharePath)) return;
    archive.ShareEnabled[0] = 0;
    station.status.SetPanelText(1, QStringLiteral("Sdílený adresář %1 je adresář stanice, data se do něj "
                                                  "nekopírují; sdílení dat je vypnuto.")
                                       .arg(archive.SharePath));
}

bool WriteShareFile(Station& station, const QString& path, QString* error) {
    const ArchiveState& archive = station.archive;
    return linefile::Write(
        path, {FolderField(archive.SharePath), numbers::PrintInteger(archive.ShareEnabled[0])},
        linefile::LastLine::Terminated, error);
}
}  // namespace

void LoadSaveSharePath(Station& station, int mode) {
    ArchiveState& archive = station.archive;
    const QString path = station.folder.File(QStringLiteral("CESTY.CFG"));
    QString error;
    if (mode == 1) {
        if (!ReadShareFile(station, path))
            archive.SharePath.clear();
        else
            StopPublishingIntoTheStationFolder(station);
    } else if (mode == 0) {
        if (!WriteShareFile(station, path, &error)) archive.SharePath.clear();
    }
    if (!archive.SharePath.isEmpty()) return;

    archive.SharePath = station.folder.Root();
    archive.SharePathCopy = archive.SharePath;
    archive.ShareEnabled[0] = 0;
    if (!WriteShareFile(station, path, &error))
        station.status.SetPanelText(
            1, QStringLiteral("Soubor CESTY.CFG nelze zapsat (%1); sdílení dat je vypnuto.").arg(error));
}
