#include "comm/ShareSetup.h"
#include "archive/FileCopy.h"
#include "archive/ShareFolder.h"
#include "archive/SharePath.h"
#include "common/StationFolder.h"
#include "common/UnstorableText.h"
#include "shell/Station.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace sharesetup {

namespace {

constexpr int NetOffPanel = 6;
constexpr double CopyFailureWarningSeconds = 3;

// The folder chosen, opening in the station folder, named in a message; cancelled: nothing.
std::optional<QString> AskFolder(Station& station, const QString& message) {
    const std::optional<QString> folder =
        station.prompt.ChooseFolder({QStringLiteral("Výběr adresáře"), station.folder.Root(), {}, {}});
    if (!folder) return std::nullopt;
    station.prompt.Tell(Prompt::Icon::Information, Prompt::WarningTitle(), message + *folder);
    return folder;
}

QString WithoutTrailingSeparator(QString folder) {
    if (folder.size() > 1 && (folder.endsWith(u'\\') || folder.endsWith(u'/'))) folder.chop(1);
    return folder;
}

bool SameFolder(const QString& a, const QString& b) {
    std::error_code error;
    return std::filesystem::equivalent(a.toStdString(), b.toStdString(), error);
}

QString ArchiveFolder(const Station& station) {
    return QDir(station.folder.Root()).filePath(QLatin1String(StationFolder::DatabaseFolder));
}

// Why "NET" cannot take the folder, nothing when it can. A folder in the archive would take
// the copy of the archive into the archive itself, nesting it until the path is too long; the
// station folder would take every copy onto itself, failing in every cycle (without
// publishing it is the station's own "not shared" setting). A folder that the settings file
// cannot hold is refused with publishing on or off: either way it would be lost.
std::optional<QString> Refusal(const Station& station, const QString& folder, bool publish) {
    const QString root = station.folder.Root();
    if (sharefolder::InsideArchive(root, folder))
        return QStringLiteral("Adresář ") + folder + QStringLiteral(" leží v archivu stanice ") +
               ArchiveFolder(station) + QStringLiteral(", archiv do něj nelze kopírovat. Zvolte jiný adresář.");
    // From the next start every copy would go to a folder that is not there.
    if (QString unstorable = unstorabletext::FolderRefusal(
            folder, QLatin1String(StationFolder::SharePaths));
        !unstorable.isEmpty())
        return unstorable;
    if (publish && sharefolder::IsStationFolder(root, folder))
        return QStringLiteral("Adresář ") + folder + QStringLiteral(" je adresář stanice ") + root +
               QStringLiteral(", data do něj nelze kopírovat. Zvolte jiný adresář.");
    return std::nullopt;
}

// The station's archive into the share, overwriting; never onto itself. Each file is
// copied beside its name and renamed over it, as the cycle's copies are: a client station
// opening a database meanwhile finds the former copy or the new one, never half of one.
// Errors are passed over: what could be copied is.
void CopyArchive(Station& station) {
    const QString from = ArchiveFolder(station);
    const QString to = station.archive.ShareDatabasePath;
    if (!QFileInfo::exists(from) || SameFolder(from, to)) return;
    const QDir source(from);
    QDirIterator entries(from, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString target = to + u'/' + source.relativeFilePath(path);
        if (entries.fileInfo().isDir()) {
            QDir().mkpath(target);
            continue;
        }
        QDir().mkpath(QFileInfo(target).path());
        // The share copier's thread may be copying this very database after a cycle.
        station.shareCopier.Copy(path, target, nullptr);
    }
}

// Pauses the cycle for as long as it lives and puts back the state it found: an operator's
// stopped cycle stays stopped.
struct CyclePause {
    explicit CyclePause(bool& paused) : flag(paused), found(paused) { flag = true; }
    ~CyclePause() { flag = found; }
    bool& flag;
    const bool found;
};

void Publish(Station& station, bool chosen) {
    ArchiveState& archive = station.archive;
    CyclePause pause(station.cycle.CyclePaused);
    const QString root = station.folder.Root();
    QDir().mkpath(archive.SharePath);
    QDir().mkpath(archive.ShareDatabasePath);
    std::int32_t cfgResult = 0, aktResult = 0;
    CopyFileWithStatus(station, StationFolder::FindCaseInsensitive(root, QLatin1String(StationFolder::ProbeConfig)),
                       archive.SharePath + QStringLiteral("/didu.cfg"), cfgResult, 1);
    CopyFileWithStatus(station, StationFolder::FindCaseInsensitive(root, QLatin1String(StationFolder::CurrentData)),
                       archive.SharePathCopy + QStringLiteral("/didu.akt"), aktResult, 1);
    station.status.SetPanelText(1, QStringLiteral("Kopírují se data arvhivu ") + archive.ShareDatabasePath +
                                       QStringLiteral(", čekejte prosím."));
    CopyArchive(station);
    if (chosen) {
        archive.ShareEnabled[0] = std::int16_t(aktResult);
    } else if (aktResult == 0) {
        station.status.ShowWarning(
            QStringLiteral("Nastala chyba při zápisu dat do ARCHIVU pro klienty ZOLT !"),
            CopyFailureWarningSeconds);
    }
    station.status.SetPanelText(1, QStringLiteral("Archiv je nakopírován do adresáře ") +
                                       archive.ShareDatabasePath);
}

}  // namespace

ShareForm Load(Station& station) {
    LoadSaveSharePath(station, 1);
    return {station.archive.SharePath, station.archive.ShareEnabled[0] == 1};
}

std::optional<QString> ChooseFolder(Station& station) {
    return AskFolder(station, QStringLiteral("Adresář byl vybrán a je to : "));
}

bool Net(Station& station, ShareForm& form) {
    QString folder = form.folder;
    const bool chosen = folder.size() <= 1;
    if (chosen) {
        const std::optional<QString> picked =
            AskFolder(station, QStringLiteral("Vybraný adresář : "));
        if (!picked || picked->isEmpty()) {
            station.prompt.Tell(Prompt::Icon::Critical, QStringLiteral("Varování"), QStringLiteral("Error in setting of path to DIDU.CFG"));
            return false;
        }
        folder = *picked;
        form.folder = folder;
    }
    if (const std::optional<QString> refusal = Refusal(station, folder, form.publish)) {
        station.prompt.Tell(Prompt::Icon::Exclamation, QStringLiteral("Varování"), *refusal);
        return false;
    }
    ArchiveState& archive = station.archive;
    archive.SharePath = folder;
    archive.SharePathCopy = WithoutTrailingSeparator(folder);
    // Both roads: the database folder follows the folder taken.
    archive.ShareDatabasePath = archive.SharePathCopy + QStringLiteral("/DATABASE");
    archive.ShareEnabled[0] = form.publish ? 1 : 0;
    station.status.SetPanelVisible(NetOffPanel, form.publish);
    if (form.publish) Publish(station, chosen);
    LoadSaveSharePath(station, 0);
    return true;
}

}  // namespace sharesetup
