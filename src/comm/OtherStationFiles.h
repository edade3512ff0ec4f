#pragma once
#include <QByteArray>
#include <QString>
#include <atomic>
#include <map>
#include <memory>

class Station;

// Reads of files in another station's folder, usually a network mount. When that mount's
// server goes away, looking a file up, opening or reading it blocks for as long as the mount
// hangs; the station has one thread for its cycle, displays and alarms, so every such read
// runs on a thread of its own and is waited for a bounded time while events run.
namespace comm {

// How a read of another station's file ended.
enum class ServedRead {
    Read,        // the bytes are there
    Missing,     // no such file in the folder (the name in any letter case)
    Unreadable,  // there, but it cannot be opened or read
    TooLarge,    // larger than its kind is ever written: left unread
    NotBack,     // the folder did not answer in time, or an earlier read of the file still hangs
};

struct ServedFile {
    ServedRead result = ServedRead::NotBack;
    QString path;      // the file as the folder spells it; as asked for when not looked up
    QByteArray bytes;  // when Read
};

// The reads under way, one thread each. A read that hangs is never started again for the
// same file while it hangs, so a dead mount holds one thread per file, not one per cycle. A
// read left hanging keeps only its own state alive: the station ends without waiting for it.
class OtherStationFiles {
public:
    class Pending;

    OtherStationFiles();
    ~OtherStationFiles();
    OtherStationFiles(const OtherStationFiles&) = delete;
    OtherStationFiles& operator=(const OtherStationFiles&) = delete;

    // Starts reading `name` (any letter case) in `folder`, at most `largest` bytes; null while
    // an earlier read of that file is still under way. Called from the station's thread.
    std::shared_ptr<Pending> Start(const QString& folder, const QString& name, qint64 largest);
    // Reads started and not back yet.
    int Outstanding() const;

private:
    std::map<QString, std::shared_ptr<Pending>> underWay_;  // by file
    std::shared_ptr<std::atomic<int>> outstanding_;         // shared with the reads' threads
};

// Reads the file on its own thread and waits for it while the station's events run, for at
// most timeoutMs (the answer time-out when not given); NotBack when it is not back by then, at
// once while an earlier read of it still hangs, and when the program is ending.
ServedFile ReadOtherStationFile(Station& station, const QString& folder, const QString& name,
                                qint64 largest, double timeoutMs = -1);

}  // namespace comm
