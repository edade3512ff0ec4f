#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

class Station;
struct ProbeRecord;

// The column block a probe gets in the archive grid: headers and widths in twips.
struct ArchiveColumnBlock {
    QStringList Headers;
    std::vector<int> Widths;
    int Width() const { return int(Headers.size()); }
};
ArchiveColumnBlock ColumnBlockFor(const ProbeRecord& probe);

// One year of a query range: its bounds, both whole minutes, both included.
struct ArchiveYearRange {
    int Year = 0;
    QDateTime Lower;
    QDateTime Upper;
};
// Empty when the range ends in an earlier year than it starts.
std::vector<ArchiveYearRange> SplitRangeByYear(const QDateTime& from, const QDateTime& to);

// The database of a probe the station measures itself for a year (a file under the former
// name is renamed first). Empty and the reason when there is none to open. A probe served by
// another station ("FILE:<folder>") is read from that station's folder (ServedArchive.h).
QString ArchiveYearDbPath(Station& station, int slot, int year, QString* error);

// What the operator asked for in the probe-list dialog.
struct ArchiveQueryRequest {
    QDateTime From;
    QDateTime To;
    std::vector<int> TickedSlots;  // ascending slot numbers
    int YieldEveryMs = 50;         // waiting events run at most this long apart while rows fill
};

struct ArchiveQueryOutcome {
    bool Ran = false;     // false: nothing ticked, or a query is already running
    int SeriesCount = 0;  // for the archive graph
    int RowCount = 0;     // grid rows below the header
};

// Reads the records of every ticked probe within the range from its yearly databases into
// station.archive.Grid (one block of columns per probe) and the graph arrays. At most 15
// probes are read (one message says so when more are ticked). Yields to pending events
// while it fills rows; a cycle may append meanwhile, a second query may not start.
ArchiveQueryOutcome RunArchiveQuery(Station& station, const ArchiveQueryRequest& request);
