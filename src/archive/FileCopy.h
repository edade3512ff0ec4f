#pragma once
#include <QString>
#include <cstdint>

class Station;

// Copies a file into the shared folder and shows the result in the status bar: panel 5
// "NET ON" after a copy, panel 6 "NET OFF" after a failure; with report 1 also in the
// warning banner. result: 1 copied, 0 not. Both names are trimmed of blanks; the copy
// replaces the destination in one step (readers never see half a file), and a copy of a
// file onto itself is refused. No error escapes.
void CopyFileWithStatus(Station& station, const QString& source, const QString& destination,
                        std::int32_t& result, std::int16_t report);

namespace filecopy {
// The copy itself; false and the reason when it was not made. It takes no lock: copies into
// the shared folder go through ShareCopier::Copy, which holds the files' locks.
bool CopyReplacing(const QString& source, const QString& destination, QString* error);
// Blanks removed at both ends (spaces only, as the original's Trim).
QString TrimBlanks(const QString& text);
}  // namespace filecopy
