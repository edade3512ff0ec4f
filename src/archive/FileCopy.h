#pragma once
#include "archive/MemorySnapshot.h"
#include "archive/ShareCopier.h"
#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>

class Station;

// How long a caller waits for its copy into the shared folder.
enum class CopyWait {
    // The cycle: a quarter of the data period, 2 s at most, so that a share that stops
    // answering never stops the cycle.
    Cycle,
    // An operator's own copy ("NET", the saved configuration): to its end, so that a slow
    // share that works is never reported as failed, within OwnCopyLimitMs, so that a share
    // that does not answer is left. Like every wait it gives up at once when the program is
    // ending.
    ToItsEnd,
    // The end's "OFF": as ToItsEnd, also while the program is ending, which is when it is
    // made: it is the one wait the end keeps, so that client stations learn the station is off.
    ProgramEnd,
};
constexpr int OwnCopyLimitMs = 20000;
// CopyWait::Cycle in milliseconds; an archive copy not back within it counts as failed too.
double CycleCopyWaitMs(const Station& station);

// Copies a file into the shared folder and shows the result in the status bar: panel 5
// "NET ON" after a copy, panel 6 "NET OFF" after a failure; with report 1 also in the
// warning banner. result: 1 copied, 0 not. Both names are trimmed of blanks; the copy
// replaces the destination in one step (readers never see half a file), and a copy of a
// file onto itself is refused. No error escapes.
// The copy runs on the share copier's thread while the caller's events go on, for as long as
// `wait` says; a copy not finished by then counts as not made, and goes on behind the caller.
void CopyFileWithStatus(Station& station, const QString& source, const QString& destination,
                        std::int32_t& result, std::int16_t report, CopyWait wait = CopyWait::Cycle);

// Waits for a copy handed to the share copier as `wait` says, the station's events going on:
// true once it is done (made or not), false when the time ran out first.
bool AwaitShareCopy(Station& station, ShareCopier::Pending& copy, CopyWait wait);

namespace filecopy {
// The two halves of a copy into the shared folder, which ShareCopier runs with the files'
// locks: the source read into memory (quick, local), then that snapshot written over the
// destination in one step. Both copy in the kernel where they can.
// An empty snapshot, and the reason, when the source could not be read.
MemorySnapshot Snapshot(const QString& source, QString* error);
// The source opened for reading, found in any letter case; null and the reason when it is not
// there or cannot be opened.
std::unique_ptr<QFile> OpenSource(const QString& source, QString* error);
// Writes the bytes (a descriptor read from its start) under a name created for this copy
// alone beside the destination ("<name>.zolt-" and six letters; never through a link, never
// into anything standing there), then, when they are still current, renames it over the
// destination. Names of that pattern left for the same file by a copy cut off are removed
// first. false with the reason when it failed or was dropped; nothing is left then.
bool WriteReplacing(int from, const QString& destination, const ShareCopier::StillCurrent& current, QString* error);
// The destination is a file as a copy of the source would leave it: the same size, written
// no earlier than the source was last changed.
bool HoldsCopyOf(const QString& destination, const QString& source);
// Both names are one file that exists (a copy of it onto itself would destroy it).
bool SameFile(const QString& source, const QString& destination);
// Blanks removed at both ends (spaces only: a tab is part of a stored folder name).
QString TrimBlanks(const QString& text);
}  // namespace filecopy
