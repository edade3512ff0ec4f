#include "archive/ServedArchive.h"
#include "common/StationFolder.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/CountedReadVfs.h"
#include "archive/UntrustedDatabase.h"
#include "comm/OtherStationFiles.h"
#include "comm/ServedFolder.h"
#include "setup/ProbeRecord.h"
#include "shell/Station.h"
#include <QAbstractEventDispatcher>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <system_error>
#include <thread>

namespace servedarchive {

namespace {

// What a folder's years share with its reader: the reader fills a year, then marks it back;
// from then on only the query touches it.
struct Years {
    std::vector<YearJob> jobs;
    std::vector<QString> formerNames;  // each year's file under its former name
    std::mutex mutex;
    std::vector<bool> back;  // under mutex
};

// Marks the calling thread as work that runs through, never in the way of a thread that wakes:
// a reader busy at full processor on a hostile file gives way at once to the window's thread and
// the cycle whenever they wake, while it keeps its share of the processor otherwise, so that a
// query on a busy machine takes no longer than before. The thread's own policy, never the
// process's.
void YieldToTheStation() {
    const sched_param none{};
    ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &none);
}

// On the folder's bulk reader: every step here may block on a mount that stopped answering. A
// folder's years are read side by side on readers of their own, as the station's own are, so
// that a query of many probes of one station costs about what it costs for the station's own; a
// folder that hangs holds these threads until it answers, and no others.
void ReadYears(Years& years, WorkProgress& progress, const std::atomic<bool>& givenUp) {
    std::atomic<std::size_t> next{0};
    auto readNext = [&](bool ownThread) {
        if (ownThread) YieldToTheStation();
        const countedreads::Scope counted(&progress);
        const untrusteddb::Watch watch{&progress, &givenUp};
        for (std::size_t i; !givenUp.load() && (i = next++) < years.jobs.size();) {
            YearJob& job = years.jobs[i];
            // Read under the former name, never renamed: nothing in the other station's folder
            // is changed.
            if (!QFileInfo::exists(job.path) && QFileInfo::exists(years.formerNames[i]))
                job.path = years.formerNames[i];
            progress.Moved();
            ReadYear(job, &watch);
            const std::lock_guard<std::mutex> lock(years.mutex);
            years.back[i] = true;
        }
    };
    const std::size_t readers =
        std::min<std::size_t>(years.jobs.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < readers; ++t) {
        try {
            threads.emplace_back(readNext, true);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: fewer read side by side
        }
    }
    // Without a thread of its own, the years are read here all the same, the bulk reader kept as
    // it is for the folder's later work.
    if (threads.empty()) readNext(false);
    for (std::thread& thread : threads) thread.join();
}

}  // namespace

std::optional<int> ServerSlotOf(const QString& configuration) {
    static const QRegularExpression twoDigits(QStringLiteral("^[0-9]{2}$"));
    const QString digits = configuration.right(2);
    if (!twoDigits.match(digits).hasMatch()) return std::nullopt;
    return digits.toInt();
}

struct ServedYears::Folder {
    QString path;
    std::vector<std::size_t> indexes;  // of the query's jobs, in the order of `years`
    std::shared_ptr<Years> years = std::make_shared<Years>();
    std::shared_ptr<comm::FolderWork> work;
    std::optional<StallWatch> watch;
    quint64 seen = 0;  // of the work's progress, at the last look
    bool settled = false;
};

ServedYears::ServedYears(Station& station) : station_(station) {}

ServedYears::~ServedYears() { GiveUp(); }

void ServedYears::Add(std::size_t index, const ProbeRecord& probe, int slot, YearJob& job) {
    const QString folder = comm::ServedFolderOf(probe.Connection);
    const std::optional<int> serverSlot = ServerSlotOf(probe.Configuration);
    const int year = job.range.Year;
    const QString yearFolder = StationFolder::Join(folder, archivefiles::YearFolderName(year));
    if (!serverSlot) {
        // The file cannot be named without the other station's slot: the probe and the folder
        // it would be in are, the reason in the brackets the banner closes.
        const QString named = probe.Name.isEmpty() ? QString() : QStringLiteral(" „%1“").arg(probe.Name);
        job.error = QStringLiteral("sondy %1%2 ve složce %3 (její konfigurace „%4“ nekončí dvoumístným číslem "
                                   "sondy vzdálené stanice)")
                        .arg(QString::number(slot), named, yearFolder, probe.Configuration);
        return;
    }
    const QString inYear = yearFolder + u'/';
    job.path = inYear + archivefiles::DbFileName(*serverSlot, year);
    std::unique_ptr<Folder>& entry = folders_[comm::ServedFolderKey(folder)];
    if (!entry) {
        entry = std::make_unique<Folder>();
        entry->path = folder;
    }
    entry->indexes.push_back(index);
    entry->years->jobs.push_back(job);
    entry->years->formerNames.push_back(inYear + archivefiles::LegacyDbFileName(*serverSlot, year));
    entry->years->back.push_back(false);
}

void ServedYears::Start() {
    const qint64 now = station_.clock.MonotonicMs();
    for (auto& [key, folder] : folders_) {
        // A folder whose bulk reader is still stuck in earlier work is not waited for again.
        folder->work = station_.comm.OtherStations().Start(
            folder->path, comm::ServedLane::Bulk,
            [years = folder->years](WorkProgress& progress, const std::atomic<bool>& givenUp) {
                ReadYears(*years, progress, givenUp);
            });
        if (!folder->work) {
            folder->settled = true;
            continue;
        }
        folder->work->WakeWhenDone(QAbstractEventDispatcher::instance());
        folder->watch.emplace(folder->work->Progress(), now);
    }
}

bool ServedYears::Settled(WorkProgress& moved) {
    const qint64 now = station_.clock.MonotonicMs();
    bool all = true;
    for (auto& [key, folder] : folders_) {
        if (folder->settled) continue;
        if (folder->work->Done()) {
            folder->settled = true;
            continue;
        }
        if (const quint64 count = folder->work->Progress().Count(); count != folder->seen) {
            folder->seen = count;
            moved.Moved();
        }
        if (folder->watch->Stalled(now, ForeignFolderStallLimitMs)) {
            folder->work->GiveUp();
            folder->settled = true;
            continue;
        }
        all = false;
    }
    return all;
}

void ServedYears::GiveUp() {
    for (auto& [key, folder] : folders_) {
        if (!folder->work) continue;
        folder->work->WakeWhenDone(nullptr);
        if (!folder->work->Done()) folder->work->GiveUp();
        folder->settled = true;
    }
}

void ServedYears::TakeInto(std::vector<YearJob>& jobs) {
    for (auto& [key, folder] : folders_) {
        Years& years = *folder->years;
        const std::lock_guard<std::mutex> lock(years.mutex);
        for (std::size_t i = 0; i < folder->indexes.size(); ++i) {
            YearJob& job = jobs[folder->indexes[i]];
            if (years.back[i])
                job = std::move(years.jobs[i]);
            else
                job.error = job.path + comm::WhyNotRead(comm::ServedRead::NotBack, 0);
        }
    }
}

}  // namespace servedarchive
