#include "comm/ShareSetup.h"
#include "archive/CopyFileWithStatus.h"
#include "archive/DatabaseWay.h"
#include "archive/HotJournal.h"
#include "archive/ShareFolder.h"
#include "archive/SharePath.h"
#include "common/CzechCount.h"
#include "common/StationFolder.h"
#include "common/UnstorableText.h"
#include "shell/Station.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <functional>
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

QString ArchiveFolder(const QString& root) {
    return QDir(root).filePath(QLatin1String(StationFolder::DatabaseFolder));
}

// Why "NET" cannot take the folder, nothing when it can. A folder in the archive would take
// the copy of the archive into the archive itself, nesting it until the path is too long; the
// station folder would take every copy onto itself, failing in every cycle (without
// publishing it is the station's own "not shared" setting). A folder that the settings file
// cannot hold is refused with publishing on or off: either way it would be lost. Looks only at
// the station's own file systems (a share that does not answer is not entered), so it is
// answered at once.
std::optional<QString> Refusal(const QString& root, const QString& folder, bool publish) {
    if (sharefolder::InsideArchive(root, folder))
        return QStringLiteral("Adresář ") + folder + QStringLiteral(" leží v archivu stanice ") +
               ArchiveFolder(root) + QStringLiteral(", archiv do něj nelze kopírovat. Zvolte jiný adresář.");
    // From the next start every copy would go to a folder that is not there.
    if (QString unstorable = unstorabletext::FolderRefusal(folder, QStringLiteral("CESTY.CFG"));
        !unstorable.isEmpty())
        return unstorable;
    if (publish && sharefolder::IsStationFolder(root, folder))
        return QStringLiteral("Adresář ") + folder + QStringLiteral(" je adresář stanice ") + root +
               QStringLiteral(", data do něj nelze kopírovat. Zvolte jiný adresář.");
    return std::nullopt;
}

QString NotAnswering(const QString& folder) { return QStringLiteral("Adresář ") + folder + QStringLiteral(" neodpovídá"); }

// Runs work on the shared folder on the share's lane of the share copier and waits for it as
// for the operator's own copies; nullopt when the share stopped answering.
std::optional<ShareCopier::Result> OnShare(Station& station, std::function<ShareCopier::Result()> work) {
    const std::shared_ptr<ShareCopier::Pending> done =
        station.shareCopier.RunOnShare(station.archive.SharePath, std::move(work));
    if (!AwaitShareCopy(station, *done, CopyWait::ToItsEnd)) return std::nullopt;
    return done->Outcome();
}

struct ArchiveFile {
    QString source;
    QString target;
};

// The archive's files and folders, empty ones too, and where each goes in the share. Only the
// station's own folder is read here.
struct ArchiveListing {
    std::vector<ArchiveFile> files;
    QStringList folders;
};

ArchiveListing ListArchive(const Station& station) {
    const QString from = ArchiveFolder(station.folder.Root());
    const QString to = station.archive.ShareDatabasePath;
    ArchiveListing listing;
    // Nothing of a folder elsewhere is published through a link standing in the archive.
    if (!QFileInfo::exists(from) || !databaseway::FolderRefusal(station.folder.Root(), from).isEmpty()) return listing;
    const QDir source(from);
    QDirIterator entries(from, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (entries.fileInfo().isSymLink()) continue;
        const QString target = StationFolder::Join(to, source.relativeFilePath(path));
        if (entries.fileInfo().isDir())
            listing.folders << target;
        else if (!hotjournal::IsJournalName(path))
            listing.files.push_back({path, target});
    }
    return listing;
}

// Makes the shared folder, its database folder and the archive's folders in the share (errors
// passed over: a copy into a folder that is not there fails and says so). No files are copied
// when the share's archive folder is the station's own (a copy onto itself). false when the
// share did not answer.
bool MakeShareFolders(Station& station, ArchiveListing& listing) {
    const ArchiveState& archive = station.archive;
    const QStringList folders = QStringList{archive.SharePath, archive.ShareDatabasePath} + listing.folders;
    const QString from = ArchiveFolder(station.folder.Root()), to = archive.ShareDatabasePath;
    const std::optional<ShareCopier::Result> made = OnShare(station, [folders, from, to] {
        for (const QString& folder : folders) QDir().mkpath(folder);
        return ShareCopier::Result{to, !SameFolder(from, to), {}};
    });
    if (!made) return false;
    if (!made->copied) listing.files.clear();
    return true;
}

QString CopiedOfAll(int copied, int total) {
    return QStringLiteral("%1 z %2").arg(copied).arg(czech::Counted(total, czech::OfFiles));
}

// The folder on a line of its own, and the count on the last: however long the folder, the
// window can shorten it and still show how far the copy is.
QString ArchiveCopyText(const QString& folder, int copied, int total) {
    return QStringLiteral("Kopírují se data archivu do adresáře\n") + folder + u'\n' + CopiedOfAll(copied, total);
}

// How far the archive copy came.
struct ArchiveCopy {
    int done = 0;  // files that came back from the share, made or not
    int total = 0;
    bool Whole() const { return done == total; }
};

// The station's archive into the share, overwriting. Each file is handed to the share's
// database lane, ahead of its catch-up, the next when the last came back, so that the window's
// thread never writes into the share and its events run meanwhile: the window shows how far
// the copy is. The copier writes each beside its name and renames it over it: a client station
// opening a database meanwhile finds the former copy or the new one, never half of one. A
// failed copy is passed over (what can be copied is), and a slow one is waited for while the
// share moves it; a share that moved nothing for the stall limit does not answer: the copy
// ends there, the file hanging left to the copier, no later one handed over.
ArchiveCopy CopyArchive(Station& station, const std::vector<ArchiveFile>& files, Progress& progress) {
    const QString folder = station.archive.ShareDatabasePath;
    ArchiveCopy copy{0, int(files.size())};
    if (files.empty()) return copy;
    progress.Begin(Prompt::WarningTitle(), ArchiveCopyText(folder, 0, copy.total), copy.total);
    for (const ArchiveFile& file : files) {
        const std::shared_ptr<ShareCopier::Pending> sent =
            station.shareCopier.SendDatabase(station.archive.SharePath, file.source, file.target);
        if (!AwaitShareCopy(station, *sent, CopyWait::ToItsEnd)) break;
        ++copy.done;
        progress.Step(ArchiveCopyText(folder, copy.done, copy.total), copy.done);
    }
    progress.End();
    return copy;
}

// A share that stopped answering is named in a box; the program's end asks nobody.
void ReportShareNotAnswering(Station& station, const QString& text) {
    if (station.RunState == Station::ProgramEnding) return;
    station.prompt.Tell(Prompt::Icon::Exclamation, Prompt::WarningTitle(), text);
}

QString ArchiveNotWhole(const QString& folder, const ArchiveCopy& copy) {
    return NotAnswering(folder) + QStringLiteral(", archiv do něj nebyl nakopírován celý (nakopírováno ") +
           CopiedOfAll(copy.done, copy.total) + QStringLiteral(").");
}

void ShowPublishingFailed(Station& station) {
    station.status.ShowWarning(QStringLiteral("Nastala chyba při zápisu dat do ARCHIVU pro klienty ZOLT !"),
                               CopyFailureWarningSeconds);
}

// The operator's own copies: each waited for to its end while the share moves it (a slow share
// that works is no failure). Measuring goes on meanwhile: the copies run on the share's lanes,
// which keep every database whole while records arrive, and a record that arrives reaches the
// new share as always; a slow share may take minutes, and no reading or alarm may wait for it.
void Publish(Station& station, bool chosen, Progress& progress) {
    ArchiveState& archive = station.archive;
    const QString root = station.folder.Root();
    ArchiveListing listing = ListArchive(station);
    if (!MakeShareFolders(station, listing)) {
        ReportShareNotAnswering(station, NotAnswering(archive.SharePath) + QStringLiteral(", nic do něj nebylo nakopírováno."));
        if (chosen) archive.ShareEnabled[0] = 0;
        station.status.SetPanelVisible(5, false);
        station.status.SetPanelVisible(NetOffPanel, true);
        ShowPublishingFailed(station);
        return;
    }
    std::int32_t cfgResult = 0, aktResult = 0;
    CopyFileWithStatus(station, StationFolder::FindCaseInsensitive(root, QLatin1String(StationFolder::ProbeConfig)),
                       archive.SharePath + QStringLiteral("/didu.cfg"), cfgResult, 1, CopyWait::ToItsEnd);
    CopyFileWithStatus(station, StationFolder::FindCaseInsensitive(root, QLatin1String(StationFolder::CurrentData)),
                       archive.SharePathCopy + QStringLiteral("/didu.akt"), aktResult, 1, CopyWait::ToItsEnd);
    station.status.SetPanelText(1, QStringLiteral("Kopírují se data arvhivu ") + archive.ShareDatabasePath +
                                       QStringLiteral(", čekejte prosím."));
    const ArchiveCopy copy = CopyArchive(station, listing.files, progress);
    if (!copy.Whole()) ReportShareNotAnswering(station, ArchiveNotWhole(archive.ShareDatabasePath, copy));
    if (chosen) archive.ShareEnabled[0] = std::int16_t(aktResult);
    if ((!chosen && aktResult == 0) || !copy.Whole()) ShowPublishingFailed(station);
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
    if (const std::optional<QString> refusal = Refusal(station.folder.Root(), folder, form.publish)) {
        station.prompt.Tell(Prompt::Icon::Exclamation, QStringLiteral("Varování"), *refusal);
        return false;
    }
    ArchiveState& archive = station.archive;
    // Nothing more goes into a share the station no longer publishes to: what waits for it is
    // dropped, whether it answers or hangs.
    if (!form.publish || QDir::cleanPath(archive.SharePath) != QDir::cleanPath(folder))
        station.shareCopier.Leave(archive.SharePath);
    archive.SharePath = folder;
    archive.SharePathCopy = WithoutTrailingSeparator(folder);
    // Both roads: the database folder follows the folder taken.
    archive.ShareDatabasePath = archive.SharePathCopy + QStringLiteral("/DATABASE");
    archive.ShareEnabled[0] = form.publish ? 1 : 0;
    station.status.SetPanelVisible(NetOffPanel, form.publish);
    // Stored before the copy, which may take minutes on a slow share: an end meanwhile leaves
    // the station publishing where the operator chose, and its next start finishes the copy
    // there. A settings file that cannot be written leaves the station not publishing.
    LoadSaveSharePath(station, 0);
    if (!archive.ShareOn()) return true;
    UnshownProgress unshown;
    Publish(station, chosen, progress ? *progress : unshown);
    // The chosen folder's failed current-data copy switched publishing off.
    if (!archive.ShareOn()) LoadSaveSharePath(station, 0);
    return true;
}

}  // namespace sharesetup
