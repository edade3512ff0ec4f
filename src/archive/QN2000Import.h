#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class Station;

// Takes a data logger's monthly files ("DATA/<aa><mm><yy>.DAT", any letter case) into the
// yearly databases of every "VASK" and "ZI16" slot, for every month from January 2000 to
// this year's December. Rows are numbered from 1 in every file and carry no Tint; a record
// the database already holds (same second, count and measuring time) is skipped, so a run
// after one cut short completes it without doubling what was stored. Works through a
// connection and a record of its own, so a cycle that appends meanwhile never redirects
// its rows. A second run while one is going on is refused. The databases that took rows
// are handed to the shared folder's copier when the run ends.
struct QN2000ImportHooks {
    std::function<void(int records)> FileStarted;   // the progress bar's maximum
    std::function<void(int record)> RecordDone;     // the progress bar's value
    std::function<bool()> KeepGoing;                // false ends the run (window closed)
    int YieldEveryMs = 50;  // waiting events run at most this long apart
};

struct QN2000ImportReport {
    int FilesRead = 0;
    bool AlreadyRunning = false;  // refused: another run was going on
    qint64 RowsWritten = 0;       // rows stored (committed)
    qint64 RowsSkipped = 0;       // records the database already held
    int InvalidDates = 0;   // records skipped: no valid date and time
    int InvalidValues = 0;  // records skipped: a value no database column can hold
    QStringList Problems;   // files skipped or cut short, one line each
    // The closing message: its usual text, the rows stored and skipped, then what was
    // left out and why.
    QString Message() const;
};

QN2000ImportReport ImportQN2000Data(Station& station, const QN2000ImportHooks& hooks = {});

// The logger's folder "DATA" in the station folder, in whatever letter case; empty when
// there is none.
QString QN2000DataFolder(const QString& root);
// The line of a probe slot in the import window's list: type, configuration and name.
QString QN2000ListLine(const Station& station, int slot);
// The channel a "VASK" or "ZI16" slot reads from the logger: the number at characters 8
// and 9 of its configuration, 0 when there is none.
int QN2000Channel(const QString& configuration);
