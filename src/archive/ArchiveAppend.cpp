#include "archive/ArchiveAppend.h"
#include "archive/ArchiveAppendBatch.h"
#include "archive/ArchiveDbFiles.h"
#include "shell/Station.h"
#include "archive/FileCopy.h"
#include <QDir>
#include <QFileInfo>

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
    // A share that takes a database and does not give it back (a network mount that stopped
    // answering) fails as a copy that failed does, once the copy has taken longer than the
    // cycle gives its own; the cycle does not wait for it.
    const std::vector<QString> late = station.shareCopier.NotBackSince(now - qint64(CycleCopyWaitMs(station)));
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
    station.shareCopier.Queue(dbPath, archivefiles::YearFolder(archive.SharePath, year) + u'/' +
                                          QFileInfo(dbPath).fileName());
}

void CatchUpSharedCopies(Station& station, int year) {
    const ArchiveState& archive = station.archive;
    if (!archive.ShareOn()) return;
    // Only the station's own folder is read here; whether the share holds each database as
    // it is, the copier's thread finds out: the share may not answer.
    const QFileInfoList files = QDir(archivefiles::YearFolder(station.folder.Root(), year))
                                    .entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& database : files) {
        bool isNumber = false;
        const int slot = database.fileName().mid(1, 2).toInt(&isNumber);
        if (!isNumber || database.fileName().compare(archivefiles::DbFileName(slot, year), Qt::CaseInsensitive) != 0)
            continue;
        station.shareCopier.CatchUp(database.filePath(), archivefiles::DbFile(archive.SharePath, slot, year));
    }
}
