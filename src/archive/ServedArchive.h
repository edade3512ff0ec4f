#pragma once
#include "common/WorkProgress.h"
#include <QByteArray>
#include <QString>
#include <set>

class Station;
struct ProbeRecord;

// The yearly database of a probe that another station measures ("FILE:<folder>"): that
// station's file, read whole into memory by the folder's reader off the window's thread and
// within a bound, then queried as an image (ArchiveDatabase::OpenImage). The window's thread
// never opens a file there, SQLite opens none, and nothing in that folder is ever changed.
namespace servedarchive {

// A year of one probe's minute records takes a few tens of MiB; a file larger than this is
// not a database the station writes, and is left unread rather than held in memory.
constexpr qint64 LargestDatabase = qint64(512) * 1024 * 1024;
// How long one file is waited for. A query is the operator's own action on another machine's
// folder, as the copies he asks for into the shared folder are: a slow folder that works is
// waited for, within the same generous limit (a year's file is read in seconds over a LAN),
// and one that does not answer is given up.
constexpr int ReadLimitMs = ForeignFolderStallLimitMs;

struct YearImage {
    QByteArray bytes;  // the whole file, when read
    QString path;      // the file, as messages name it
    QString error;     // empty when read; else what the query's failure message says
};

// The served databases of one query, read one after another while events run. A folder that
// did not answer is not waited for again within the query: its further files fail at once.
class YearReader {
public:
    explicit YearReader(Station& station) : station_(station) {}

    // The database of `year` that the station of `probe`'s folder keeps for the slot that ends
    // the probe's configuration; the file of the former name "S_nn_yyyy.MDB" when only that
    // one is there. `slot` is the probe's own slot, for the message of a bad configuration.
    YearImage Read(const ProbeRecord& probe, int slot, int year);

private:
    Station& station_;
    std::set<QString> silent_;  // folders that did not answer
};

}  // namespace servedarchive
