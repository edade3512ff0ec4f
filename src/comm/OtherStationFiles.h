#pragma once
#include <QByteArray>
#include <QString>
#include <atomic>
#include <map>
#include <memory>

class Station;

// Reads of files in another station's folder, usually a network mount. When that mount's
// server goes away, looking a file up, opening or reading it blocks for as long as the mount
// hangs; the station has one thread for its cycle, displays and alarms, so these reads run on
// threads of their own and are waited for a bounded time while events run.
namespace comm {

// How a read of another station's file ended.
enum class ServedRead {
    Read,        // the bytes are there
    Missing,     // no such file in the folder (the name in any letter case)
    Unreadable,  // there, but it cannot be opened or read
    TooLarge,    // larger than its kind is ever written: left unread
    NotBack,     // the folder did not answer in time, or an earlier read there still hangs
};

struct ServedFile {
    ServedRead result = ServedRead::NotBack;
    QString path;      // the file as the folder spells it; as asked for when not looked up
    QByteArray bytes;  // when Read
};

// One long-lived reader thread per served folder, taking that folder's reads in turn from a
// short queue: a cycle over many served probes starts no thread, and a folder that hangs holds
// its own reader only. A read that hangs is never started again for the same file while it
// hangs, and while a reader is stuck in a read nobody waits for any more, its folder takes no
// new reads, so a dead mount holds one thread, not one per file or per cycle. A reader left
// hanging keeps only its own state alive: neither the station's end nor this object's waits
// for it.
class OtherStationFiles {
public:
    class Pending;

    OtherStationFiles();
    // Ends and joins the idle readers; a reader inside a read is left to the end of the process.
    ~OtherStationFiles();
    OtherStationFiles(const OtherStationFiles&) = delete;
    OtherStationFiles& operator=(const OtherStationFiles&) = delete;

    // Starts reading `name` (any letter case) in `folder`, at most `largest` bytes. Null when
    // not started: an earlier read of that file is still under way, the folder's reader is
    // stuck in a read given up on, its queue is full, or no thread could be had. Called from
    // the station's thread.
    std::shared_ptr<Pending> Start(const QString& folder, const QString& name, qint64 largest);
    // Reads started and not back yet.
    int Outstanding() const;

private:
    class FolderReader;
    std::shared_ptr<FolderReader> ReaderOf(const QString& folder);

    std::map<QString, std::shared_ptr<Pending>> underWay_;       // by file
    std::map<QString, std::shared_ptr<FolderReader>> readers_;   // by folder
    std::shared_ptr<std::atomic<int>> outstanding_;              // shared with the readers
};

// Reads the file on its folder's reader and waits for it while the station's events run, for
// at most timeoutMs (the answer time-out when not given); NotBack when it is not back by then,
// at once when the read cannot be started, and when the program is ending. A read waited out
// is given up: its folder takes no new reads until it is back.
ServedFile ReadOtherStationFile(Station& station, const QString& folder, const QString& name,
                                qint64 largest, double timeoutMs = -1);

}  // namespace comm
