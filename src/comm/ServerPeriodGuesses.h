#pragma once
#include <QString>
#include <map>
#include <memory>
#include <optional>

class Station;

namespace comm {
class FolderWork;
struct ServedFile;

// The data periods serving stations name in their probe configuration "DIDU.CFG", a first
// guess at how often they publish until their stamps tell. The file is read on the folder's
// bulk reader and never waited for: on a slow share its read must not hold the reads of the
// folder's current data, which every probe of it makes in every cycle.
class ServerPeriodGuesses {
public:
    ServerPeriodGuesses();
    ~ServerPeriodGuesses();
    ServerPeriodGuesses(const ServerPeriodGuesses&) = delete;
    ServerPeriodGuesses& operator=(const ServerPeriodGuesses&) = delete;

    // The period in seconds once the folder's file has been read; nullopt while its read is
    // under way, and for a file that is missing, unreadable or names no period. The first ask
    // starts the read.
    std::optional<double> Of(Station& station, const QString& folder);
    // The folder's file is read anew at the next ask (its server may have changed).
    void Forget(const QString& folder) { folders_.erase(folder); }

private:
    struct Read {
        std::shared_ptr<FolderWork> work;  // null once taken, or when it could not be started
        std::shared_ptr<ServedFile> file;
        std::optional<double> seconds;
    };
    std::map<QString, Read> folders_;
};

}  // namespace comm
