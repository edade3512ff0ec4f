#include "comm/ServerPeriodGuesses.h"
#include "comm/OtherStationFiles.h"
#include "comm/TransactionState.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "common/StationFolder.h"
#include "setup/ProbeConfigFile.h"
#include "shell/Station.h"

namespace comm {

namespace {

// The period a station's probe configuration names on its last line, held as that station
// holds its own.
std::optional<double> PeriodIn(const ServedFile& file) {
    if (file.result != ServedRead::Read) return std::nullopt;
    const QStringList lines = linefile::Lines(file.bytes);
    double period = lines.isEmpty() ? 0 : numbers::LeadingNumber(lines.last());
    if (!(period > 0)) return std::nullopt;
    probeconfig::HoldDataPeriod(period);
    return period;
}

}  // namespace

ServerPeriodGuesses::ServerPeriodGuesses() = default;
ServerPeriodGuesses::~ServerPeriodGuesses() = default;

std::optional<double> ServerPeriodGuesses::Of(Station& station, const QString& folder) {
    auto found = folders_.find(folder);
    if (found == folders_.end()) {
        Read read;
        read.file = std::make_shared<ServedFile>();
        // Not started (the file's read still hangs, or the reader takes no work): asked again
        // at the folder's next first stamp.
        read.work = station.comm.OtherStations().StartRead(folder, QLatin1String(StationFolder::ProbeConfig),
                                                           probeconfig::LargestStationFile, ServedLane::Bulk,
                                                           read.file);
        found = folders_.emplace(folder, std::move(read)).first;
    }
    Read& read = found->second;
    if (read.work && read.work->Done()) {
        if (read.work->Ran()) read.seconds = PeriodIn(*read.file);
        read.work.reset();
        read.file.reset();
    }
    return read.seconds;
}

}  // namespace comm
