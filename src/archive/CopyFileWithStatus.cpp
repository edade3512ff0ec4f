/*
 * Copies one file into the shared folder through the station's share copier and reports the
 * outcome in the status bar. CopyFileWithStatus hands the copy to the copier, waits for it in one
 * of three ways through AwaitShareCopy, decides whether the copy counts as made, and then sets
 * status panels 5 and 6 and, on request, the warning banner. CycleCopyWaitMs sets how long a cycle
 * waits: a quarter of the data period, 2 s at most.
 */
#include "archive/CopyFileWithStatus.h"
#include "archive/FileCopy.h"
#include "comm/Wait.h"
#include "shell/Station.h"
#include <QAbstractEventDispatcher>
#include <QFileInfo>

// A quarter of the data period in milliseconds, capped at 2000: a 4 s period gives 1000 ms and a
// 10 s period gives 2000 (not 2500); a period of zero or less gives 2000.
double CycleCopyWaitMs(const Station& station) {
    constexpr double Longest = 2000;
    const double period = station.cycle.DataPeriod;
    return period > 0 ? std::min(Longest, period * 1000.0 / 4) : Longest;
}

bool AwaitShareCopy(Station& station, ShareCopier::Pending& copy, CopyWait wait) {
    // The end's wait blocks without running any event and is bounded only by the copy's progress.
    if (wait == CopyWait::ProgramEnd)
        return BlockWhileMoving(station, copy.Progress(), [&](std::chrono::milliseconds time) { return copy.WaitFor(time); });
    // The window's thread sleeps in its event wait until an event comes: the copy's end wakes it.
    const ShareCopier::Pending::WakeWhileWaiting wake(copy, QAbstractEventDispatcher::instance());
    // Polls the copy without blocking.
    const auto done = [&] { return copy.WaitFor(std::chrono::milliseconds(0)); };
    // The copy is polled once more after the wait, so a copy that ends just as the time runs out
    // still counts as done.
    if (wait == CopyWait::Cycle) return WaitUntil(station, CycleCopyWaitMs(station), done) || done();
    return WaitWhileMoving(station, copy.Progress(), done) || done();
}

bool CopyFileWithStatus(Station& station, const QString& source, const QString& destination,
                        std::int32_t& result, std::int16_t report, CopyWait wait) {
    const QString to = filecopy::TrimBlanks(destination);
    // The share is the destination's folder, which selects the copier's lane.
    const QString share = QFileInfo(to).path();
    const std::shared_ptr<ShareCopier::Pending> copy = station.shareCopier.Send(share, filecopy::TrimBlanks(source), to);
    // A finished copy is judged by its outcome; an unfinished one counts as made only in a cycle
    // wait whose share still answers for this file.
    const bool copied = AwaitShareCopy(station, *copy, wait)
                            ? copy->Outcome().copied
                            : wait == CopyWait::Cycle &&
                                  station.shareCopier.CurrentFilesAnswer(share, to, station.clock.MonotonicMs());
    // This check comes before any panel is touched, so leaving the share shows nothing at all.
    if (copy->ShareLeft()) {
        result = 0;
        return false;
    }
    result = copied ? 1 : 0;
    StatusModel& status = station.status;
    // Both texts are set on every call, and exactly one of the two panels is then shown.
    status.SetPanelText(5, QStringLiteral("NET ON"));
    status.SetPanelText(6, QStringLiteral("NET OFF"));
    status.SetPanelVisible(5, copied);
    status.SetPanelVisible(6, !copied);
    // Any report value other than 1 skips the banner.
    if (report != 1) return true;
    if (copied)
        status.ShowWarning(QStringLiteral("Soubor ") + source + QStringLiteral(" byl překopírován do ") + destination, 1);
    else
        status.ShowWarning(QStringLiteral("Soubor ") + source + QStringLiteral(" nelze kopírovat !"), 3);
    return true;
}
