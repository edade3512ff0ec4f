#include "archive/ArchiveAppend.h"
#include "archive/ArchiveAppendBatch.h"
#include "archive/ArchiveDbFiles.h"
#include "shell/Station.h"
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
    station.shareCopier.StartBatch();
    const std::vector<ShareCopier::Result> results = station.shareCopier.TakeResults();
    // A copy that was on its way when sharing was switched off must not show "NET ON" or
    // "NET OFF" for a share the station no longer publishes to.
    if (results.empty() || !station.archive.ShareOn()) return;
    for (const ShareCopier::Result& result : results)
        if (!result.copied) {
            ShowArchiveWriteError(station, QStringLiteral("Soubor %1: %2").arg(result.destination, result.error));
            return;
        }
    if (!mayShowNetOn) return;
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
