#include "archive/ArchiveAppend.h"
#include "archive/ArchiveAppendBatch.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/DatabaseWay.h"
#include "common/StationFolder.h"
#include "shell/Station.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>

void ShowArchiveWriteError(Station& station, const QString& text) {
    station.status.SetPanelText(1, text);
    station.status.SetPanelText(5, QStringLiteral("NET ON"));
    station.status.SetPanelText(6, QStringLiteral("NET OFF"));
    station.status.SetPanelVisible(5, false);
    station.status.SetPanelVisible(6, true);
}

AppendResult AppendArchiveRecord(Station& station, std::int16_t probeNumber, std::int16_t checkDuplicate) {
    return AppendArchiveRecord(station, probeNumber,
                               checkDuplicate != 0 ? DuplicateCheck::SameMinute : DuplicateCheck::None);
}

// A batch of one: the single record takes the very road a download's records take.
AppendResult AppendArchiveRecord(Station& station, std::int16_t probeNumber, DuplicateCheck check) {
    ArchiveAppendBatch batch(station, check);
    batch.Add(probeNumber);
    return batch.Commit().front();
}

void PublishArchiveCopies(Station& station, bool mayShowNetOn) {
    const qint64 now = station.clock.MonotonicMs();
    station.shareCopier.StartBatch(now);
    const std::vector<ShareCopier::Result> results = station.shareCopier.TakeResults();
    // A copy that was on its way when sharing was switched off must not show "NET ON" or
    // "NET OFF" for a share the station no longer publishes to.
    if (!station.archive.ShareOn()) return;
    for (const ShareCopier::Result& result : results)
        if (!result.copied) {
            ShowArchiveWriteError(station, QStringLiteral("Soubor %1: %2").arg(result.destination, result.error));
            return;
        }
    // A share that took records and gives no sign of writing them (a network mount that stopped
    // answering) fails as a copy that failed does, once it moved nothing for the stall limit; a
    // slow share that moves is no failure however long its copies take. The cycle waits for
    // none of them.
    const std::vector<QString> late = station.shareCopier.NotAnswering(now);
    if (!late.empty()) {
        ShowArchiveWriteError(station, QStringLiteral("Soubor %1: neodpovídá").arg(late.front()));
        return;
    }
    if (results.empty() || !mayShowNetOn) return;
    station.status.SetPanelText(5, QStringLiteral("NET ON"));
    station.status.SetPanelText(6, QStringLiteral("NET OFF"));
    station.status.SetPanelVisible(5, true);
    station.status.SetPanelVisible(6, false);
}

void PublishArchiveCopies(Station& station) {
    PublishArchiveCopies(station, !station.archive.ShareOn() || station.archive.ShareCopyResult > 0);
}

bool PublishArchiveCopiesNow(Station& station, int timeoutMs) {
    station.shareCopier.StartBatch();
    const bool done = station.shareCopier.WaitIdle(timeoutMs);
    PublishArchiveCopies(station, true);
    return done;
}

void NoteSharedCopy(Station& station, const QString& dbPath, int year) {
    const ArchiveState& archive = station.archive;
    if (!archive.ShareOn()) return;
    // Copied once when the cycle or the operation ends, off its thread, which also makes the
    // year's folder in the share: a cycle of many records into large databases would
    // otherwise outlast its period, and a share that stops answering would stop it.
    station.shareCopier.Queue(archive.SharePath, dbPath,
                              archivefiles::YearFolder(archive.SharePath, year) + u'/' + QFileInfo(dbPath).fileName());
}

namespace {
// The years the station keeps databases of, the latest first: the folders of four digits.
QList<int> KeptYears(const QString& root) {
    QList<int> years;
    const QStringList folders = QDir(QDir(root).filePath(QLatin1String(StationFolder::DatabaseFolder)))
                                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : folders) {
        bool isNumber = false;
        const int year = folder.toInt(&isNumber);
        if (isNumber && folder.size() == 4) years << year;
    }
    std::sort(years.begin(), years.end(), std::greater<int>());
    return years;
}
}  // namespace

void CatchUpSharedCopies(Station& station) {
    const ArchiveState& archive = station.archive;
    if (!archive.ShareOn()) return;
    // Only the station's own folder is read here; whether the share holds each database as
    // it is, the copier's thread finds out: the share may not answer.
    station.shareCopier.RemoveLeftScratchNames(archive.SharePath, archive.ShareDatabasePath);
    constexpr int FirstSlot = 1, LastSlot = 64;
    const QString root = station.folder.Root();
    for (const int year : KeptYears(root)) {
        const QString own = archivefiles::YearFolder(root, year);
        // Nothing of a folder elsewhere is published through a link in place of the station's.
        if (!databaseway::FolderRefusal(root, own).isEmpty()) continue;
        for (int slot = FirstSlot; slot <= LastSlot; ++slot) {
            const QString database = StationFolder::FindCaseInsensitive(own, archivefiles::DbFileName(slot, year));
            if (databaseway::FileRefusal(database).isEmpty() && QFileInfo(database).isFile())
                station.shareCopier.CatchUp(archive.SharePath, database, archivefiles::DbFile(archive.SharePath, slot, year));
        }
    }
}
