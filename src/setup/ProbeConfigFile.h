#pragma once
#include "common/LineFile.h"
#include <QString>
#include <QStringList>

class ProbeGrid;
class Station;

// "DIDU.CFG", the probe configuration: 65 blocks of 17 lines (grid rows 1..65, columns
// 1..17, each cell's text as it stands), then the answer time-out in milliseconds and the
// data period in seconds as number lines; code page 1250, CR LF, no header. Other stations
// read the same layout (row import, file link), so it must stay exactly so.
namespace probeconfig {

constexpr int Save = 0;
constexpr int Load = 1;

constexpr int Blocks = 65;
constexpr int LinesPerBlock = 17;
constexpr int CellLines = Blocks * LinesPerBlock;  // 1105
constexpr int LineCount = CellLines + 2;           // 1107

// The longest times a file or the setup window may give. Every archive record carries the
// data period in a 16-bit column, so a longer period would make each record of the station
// fail; the answer time-out is held to a day in milliseconds. Either way below zero they are
// held as far: the floors of the load then make them positive.
constexpr double LongestDataPeriod = 32767;
constexpr double LongestAnswerTimeout = 86400 * 1000.0;

// Every "DIDU.CFG" read (the station's own, one picked in the setup window, another
// station's) is outside input. A station writes a few tens of kilobytes: a file above 1 MiB
// is something else under the name, refused before it is read whole, so that reading it
// cannot hold the station; anything but a regular file (a pipe, a device) is unreadable.
constexpr qint64 LargestStationFile = 1024 * 1024;
linefile::BoundedRead ReadConfigFile(const QString& path, QByteArray& bytes);
// Why a read of file failed, for a message ("" when it was read).
QString ReadRefusal(const QString& file, linefile::BoundedRead result);

// The name that stands for the station's own file, in any letter case.
bool IsStationFileName(const QString& path);

// The file a path names: the station's own file for the bare name "DIDU.CFG" (found in
// the station folder whatever its letter case), a relative path under the station folder,
// an absolute path as it is.
QString ResolvePath(const QString& stationRoot, const QString& path);

// The 1107 lines of the grid's rows 1..65 and the two numbers.
QStringList Lines(const ProbeGrid& grid, double answerTimeoutMs, double dataPeriod);

// Puts file lines into rows 1..65, columns 1..17 (a missing line is an empty cell) and
// reads the two number lines (missing or empty gives 0, beyond the longest time either way
// the longest).
// Column 0 and row 0 stay.
struct Timing {
    float AnswerTimeout = 0;
    float DataPeriod = 0;
    // The file's number was longer than the longest time and was taken as that.
    bool AnswerTimeoutHeld = false;
    bool DataPeriodHeld = false;
};
Timing ApplyLines(const QStringList& lines, ProbeGrid& grid);

// The times the station runs with, from a file or the setup window's boxes: a time-out not
// above 0 becomes 1000 ms (every exchange would fail at once), a period below 1 s becomes
// 1 s, and either beyond its longest becomes the longest.
void HoldTimings(float& answerTimeoutMs, double& dataPeriod);
// The period alone, as HoldTimings holds it: another station's period read from its file is
// the one that station runs with.
void HoldDataPeriod(double& dataPeriod);

}  // namespace probeconfig

// Moves the configuration grid to (mode 0) or from (mode 1) a "DIDU.CFG" file, with the
// answer time-out and the data period, then recounts ProbeCount and rebuilds the probe
// table from the grid (any other mode only rebuilds the table). The grid is given its
// spare row 65 first.
//
// A file that cannot be read, or one above 1 MiB (left unread), loads as empty: every cell
// empty and both numbers 0. A data period or time-out longer than the longest loads as the
// longest, and the warning banner names the file. A save replaces the file in one step, so a
// failed save leaves the previous file whole.
// Returns "" when the file was read or written, else the reason; the table is rebuilt in
// either case. Rows that cannot go into the table are reported in the banner by the
// rebuild. While a row import holds the grid nothing is read, written or rebuilt, and the
// hold's reason is returned.
QString LoadSaveProbeConfig(Station& station, int mode,
                            const QString& path = QStringLiteral("DIDU.CFG"));
