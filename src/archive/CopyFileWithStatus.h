#pragma once
#include "archive/ShareCopier.h"
#include <QString>
#include <cstdint>

class Station;

// How long a caller waits for its copy into the shared folder.
enum class CopyWait {
    // The cycle: a quarter of the data period, 2 s at most, so that a share that stops
    // answering never stops the cycle. A copy still going then is judged by its share: made
    // while the share's lane keeps moving and its latest copy of the file was made, failed
    // once the lane moved nothing for the stall limit (ShareCopier::CurrentFilesAnswer), so
    // that a slow share that keeps replacing the file is no failure.
    Cycle,
    // An operator's own copy ("NET", the saved configuration): to its end however long it
    // takes while the share moves it, given up once the share moved nothing for the stall
    // limit (ForeignFolderStallLimitMs); a slow share that works is never reported as failed.
    // Like every wait it gives up at once when the program is ending.
    ToItsEnd,
    // The end's "OFF": as ToItsEnd, also while the program is ending, which is when it is made,
    // and without running any event meanwhile: no window, menu or second stop can hold the end,
    // which then comes within the stall limit whatever is on the screen.
    ProgramEnd,
};
// CopyWait::Cycle in milliseconds.
double CycleCopyWaitMs(const Station& station);

// Copies a file into the shared folder and shows the result in the status bar: panel 5
// "NET ON" after a copy, panel 6 "NET OFF" after a failure; with report 1 also in the
// warning banner. result: 1 copied, 0 not. Both names are trimmed of blanks; the copy
// replaces the destination in one step (readers never see half a file), and a copy of a
// file onto itself is refused. No error escapes.
// The copy runs on the share copier's lane for the destination's folder and its small current
// files, ahead of any database, while the caller waits as `wait` says; a copy not finished by
// then goes on behind the caller, and counts as not made unless the cycle's judgement above
// finds the share answering.
// Returns false, showing nothing and result 0, when the share was left while the caller waited
// ("NET" pressed meanwhile moved it or switched sharing off): the status bar then tells of the
// share the station publishes to now, which this copy says nothing of.
bool CopyFileWithStatus(Station& station, const QString& source, const QString& destination,
                        std::int32_t& result, std::int16_t report, CopyWait wait = CopyWait::Cycle);

// Waits for a copy handed to the share copier as `wait` says: true once it is done (made or
// not), false when the time ran out first or the share stopped moving it.
bool AwaitShareCopy(Station& station, ShareCopier::Pending& copy, CopyWait wait);
