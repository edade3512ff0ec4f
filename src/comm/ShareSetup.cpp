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
#include <memory>
#include <system_error>
#include <vector>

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

struct ArchiveFile {
    QString source;
    QString target;
};

// The archive's files and where each goes in the share; its folders, empty ones too, are
// made there as the archive has them. Nothing when the share's archive folder is the
// station's own (a copy onto itself).
std::vector<ArchiveFile> ArchiveFiles(const Station& station) {
    const QString from = ArchiveFolder(station);
    const QString to = station.archive.ShareDatabasePath;
    std::vector<ArchiveFile> files;
    if (!QFileInfo::exists(from) || SameFolder(from, to)) return files;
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
        files.push_back({path, target});
    }
    return files;
}

QString CopiedOfAll(int copied, int total) {
    return QStringLiteral("%1 z %2 %3").arg(copied).arg(total).arg(total == 1 ? QStringLiteral("souboru")
                                                                             : QStringLiteral("souborů"));
}

QString ArchiveCopyText(const QString& folder, int copied, int total) {
    return QStringLiteral("Kopírují se data archivu do ") + folder + QStringLiteral(": ") + CopiedOfAll(copied, total);
}

// How far the archive copy came.
struct ArchiveCopy {
    int done = 0;  // files that came back from the share, made or not
    int total = 0;
    bool Whole() const { return done == total; }
};

// The station's archive into the share, overwriting. Each file is handed to the share
// copier, the next when the last came back, so that the window's thread never writes into
// the share and its events run meanwhile: the window shows how far the copy is. The copier
// writes each beside its name and renames it over it: a client station opening a database
// meanwhile finds the former copy or the new one, never half of one. A failed copy is passed
// over (what can be copied is); a share that gives no file back within the copier's limit,
// counted from the last one that came back, does not answer: the copy ends there, the file
// hanging left to the copier, no later one handed over.
ArchiveCopy CopyArchive(Station& station, Progress& progress) {
    const std::vector<ArchiveFile> files = ArchiveFiles(station);
    const QString folder = station.archive.ShareDatabasePath;
    ArchiveCopy copy{0, int(files.size())};
    if (files.empty()) return copy;
    progress.Begin(Prompt::WarningTitle(), ArchiveCopyText(folder, 0, copy.total), copy.total);
    for (const ArchiveFile& file : files) {
        const std::shared_ptr<ShareCopier::Pending> sent = station.shareCopier.Send(file.source, file.target);
        if (!AwaitShareCopy(station, *sent, CopyWait::ToItsEnd)) break;
        ++copy.done;
        progress.Step(ArchiveCopyText(folder, copy.done, copy.total), copy.done);
    }
    progress.End();
    return copy;
}

// A share that stopped answering is named in a box; the program's end asks nobody.
void ReportShareNotAnswering(Station& station, const ArchiveCopy& copy) {
    if (station.RunState == Station::ProgramEnding) return;
    station.prompt.Tell(Prompt::Icon::Exclamation, Prompt::WarningTitle(),
                        QStringLiteral("Adresář ") + station.archive.ShareDatabasePath +
                            QStringLiteral(" neodpovídá, archiv do něj nebyl nakopírován celý (nakopírováno ") +
                            CopiedOfAll(copy.done, copy.total) + QStringLiteral(")."));
}

// Pauses the cycle for as long as it lives and puts back the state it found: an operator's
// stopped cycle stays stopped.
struct CyclePause {
    explicit CyclePause(bool& paused) : flag(paused), found(paused) { flag = true; }
    ~CyclePause() { flag = found; }
    bool& flag;
    const bool found;
};

// The operator's own copies: each waited for to its end (a slow share that works is no
// failure), within the copier's limit.
void Publish(Station& station, bool chosen, Progress& progress) {
    ArchiveState& archive = station.archive;
    CyclePause pause(station.cycle.CyclePaused);
    const QString root = station.folder.Root();
    QDir().mkpath(archive.SharePath);
    QDir().mkpath(archive.ShareDatabasePath);
    std::int32_t cfgResult = 0, aktResult = 0;
    CopyFileWithStatus(station, StationFolder::FindCaseInsensitive(root, QLatin1String(StationFolder::ProbeConfig)),
                       archive.SharePath + QStringLiteral("/didu.cfg"), cfgResult, 1, CopyWait::ToItsEnd);
    CopyFileWithStatus(station, StationFolder::FindCaseInsensitive(root, QLatin1String(StationFolder::CurrentData)),
                       archive.SharePathCopy + QStringLiteral("/didu.akt"), aktResult, 1, CopyWait::ToItsEnd);
    station.status.SetPanelText(1, QStringLiteral("Kopírují se data arvhivu ") + archive.ShareDatabasePath +
                                       QStringLiteral(", čekejte prosím."));
    const ArchiveCopy copy = CopyArchive(station, progress);
    if (!copy.Whole()) ReportShareNotAnswering(station, copy);
    if (chosen) archive.ShareEnabled[0] = std::int16_t(aktResult);
    if ((!chosen && aktResult == 0) || !copy.Whole())
        station.status.ShowWarning(
            QStringLiteral("Nastala chyba při zápisu dat do ARCHIVU pro klienty ZOLT !"),
            CopyFailureWarningSeconds);
    station.status.SetPanelText(1, (copy.Whole() ? QStringLiteral("Archiv je nakopírován do adresáře ")
                                                 : QStringLiteral("Archiv není celý nakopírován do adresáře ")) +
                                       archive.ShareDatabasePath);
}

// Where the archive copy's steps go when nobody shows them.
class UnshownProgress final : public Progress {
public:
    void Begin(const QString&, const QString&, int) override {}
    void Step(const QString&, int) override {}
    void End() override {}
};

}  // namespace

ShareForm Load(Station& station) {
    LoadSaveSharePath(station, 1);
    return {station.archive.SharePath, station.archive.ShareEnabled[0] == 1};
}

std::optional<QString> ChooseFolder(Station& station) {
    return AskFolder(station, QStringLiteral("Adresář byl vybrán a je to : "));
}

bool Net(Station& station, ShareForm& form, Progress* progress) {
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
    if (form.publish) {
        UnshownProgress unshown;
        Publish(station, chosen, progress ? *progress : unshown);
    }
    LoadSaveSharePath(station, 0);
    return true;
}

}  // namespace sharesetup
