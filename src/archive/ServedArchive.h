#pragma once
#include "archive/ArchiveYearRead.h"
#include "common/WorkProgress.h"
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Station;
struct ProbeRecord;
namespace comm {
class FolderWork;
}

// The yearly databases of probes that another station measures ("FILE:<folder>"): that
// station's files, queried where they lie by SQLite on the folder's bulk reader, off the
// window's thread and never in the way of the cycle's reads of the same folder. The file is
// opened read-only and taken as unchanging, so nothing in that folder is ever changed, and as
// outside input (ArchiveDatabase::OpenServed). A slow folder is waited for while its pages
// arrive; one that moved nothing for the stall limit is named as not answering.
namespace servedarchive {

// The other station's slot: the last two characters of the probe's configuration.
std::optional<int> ServerSlotOf(const QString& configuration);

// The served years of one query, read folder by folder on each folder's bulk reader, the folders
// side by side.
class ServedYears {
public:
    explicit ServedYears(Station& station);
    ~ServedYears();
    ServedYears(const ServedYears&) = delete;
    ServedYears& operator=(const ServedYears&) = delete;

    // Takes job `index` of the query: `probe`'s year in `job.range`, from the database the
    // station of its folder keeps for the slot that ends its configuration (the file of the
    // former name "S_nn_yyyy.MDB" when only that one is there). Sets the job's path, or its
    // error when the probe names no slot of the other station (`slot` is its own, for the
    // message).
    void Add(std::size_t index, const ProbeRecord& probe, int slot, YearJob& job);
    // Puts every folder's years on its bulk reader.
    void Start();
    // Whether every folder is back or given up, looked at on the station's monotonic clock: a
    // folder that moved nothing for the stall limit is given up. `moved` is told when any
    // folder moved since the last look.
    bool Settled(WorkProgress& moved);
    // Gives up every folder that is not back.
    void GiveUp();
    // Puts what came back into the query's jobs; a year not back says its folder did not answer.
    void TakeInto(std::vector<YearJob>& jobs);

private:
    struct Folder;
    Station& station_;
    std::map<QString, std::unique_ptr<Folder>> folders_;  // by folder as the readers tell them apart
};

}  // namespace servedarchive
