/*
 * Runs an archive query over the ticked probes and a time range. RunArchiveQuery claims
 * ArchiveState::QueryRunning through QueryGuard for the whole call and trims the ticked slots. It
 * splits the range into calendar years and names one YearJob per probe and year: either the
 * station's own file path, renamed from its legacy name when needed, or a job handed to
 * ServedYears. ReadYears runs the OwnYears worker threads and the served reads together until both
 * are back. The results are then consumed in the same probe-then-year order the jobs were made in,
 * each probe getting a column block, graph points and a row source the grid formats when needed.
 */
#include "archive/ArchiveQuery.h"
#include "archive/ArchiveBlockRows.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/DatabaseWay.h"
#include "archive/ArchiveRowValues.h"
#include "archive/ArchiveYearRead.h"
#include "archive/DayCount.h"
#include "archive/ServedArchive.h"
#include "comm/Wait.h"
#include "common/WorkProgress.h"
#include "shell/Station.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Carries a job's error text out of the try block to the one catch, which reports it and skips
// that year.
struct QueryError {
    QString text;
};

// The text closes with ")", once: a description that ends in one already (a reason given in
// brackets) gets no second.
void ReportError(Station& station, const QString& description) {
    // Example: "disk full" becomes "disk full)", while "locked (busy)" is left as it stands.
    const QString closed = description.endsWith(u')') ? description : description + u')';
    station.status.ShowWarning(QStringLiteral("Nastala chyba při přístupu k souboru ") + closed, 10);
}

// The station's own year files, read side by side, each on its own connection, so a query
// over many probes waits for the slowest file rather than for all of them in turn. The waiting
// thread's event dispatcher is woken as each reader ends.
class OwnYears {
public:
    void Add(std::size_t index) { indexes_.push_back(index); }
    void Start(std::vector<YearJob>& jobs) {
        auto* dispatcher = QAbstractEventDispatcher::instance();
        // The number of threads is the number of own jobs, capped by the hardware concurrency and
        // never based on less than 1 when that reports 0. For example, 3 jobs on 8 cores give 3
        // threads and 20 jobs give 8. With no own jobs it is 0, so Running() is false at once.
        const unsigned threads =
            unsigned(std::min<std::size_t>(indexes_.size(), std::max(1u, std::thread::hardware_concurrency())));
        // Set before any thread starts, so Running() cannot read 0 while workers are still being
        // launched.
        running_ = threads;
        for (unsigned t = 0; t < threads; ++t)
            workers_.emplace_back([this, &jobs, dispatcher] {
                // Workers share the atomic next_: each increment claims one index, so every job is
                // read by exactly one thread and a thread that finishes early takes the next. A
                // job whose naming failed (empty path or error set) is left for the result loop to
                // report.
                for (std::size_t i; (i = next_++) < indexes_.size();) {
                    YearJob& job = jobs[indexes_[i]];
                    if (!job.path.isEmpty() && job.error.isEmpty()) ReadYear(job);
                }
                // The decrement comes before the wake-up, so the woken dispatcher's check of
                // Running() sees this thread as finished.
                --running_;
                if (dispatcher) dispatcher->wakeUp();
            });
    }
    bool Running() const { return running_ > 0; }
    // Emptying workers_ makes the destructor's call harmless after an explicit Join. The workers
    // capture this, so joining in the destructor keeps them from outliving the object.
    void Join() {
        for (std::thread& worker : workers_) worker.join();
        workers_.clear();
    }
    ~OwnYears() { Join(); }

private:
    std::vector<std::size_t> indexes_;
    std::vector<std::thread> workers_;
    std::atomic<std::size_t> next_{0};
    std::atomic<unsigned> running_{0};
};

// Reads every year file of the query, the station's own and other stations'. Files that
// answer are back before the window's events are due (at most yieldEveryMs apart); the rest
// are waited for while events run, another station's folder for as long as it moves.
void ReadYears(Station& station, std::vector<YearJob>& jobs, OwnYears& own, servedarchive::ServedYears& served,
               int yieldEveryMs) {
    // Both kinds of reading start before any waiting, so own and served files are read at the same
    // time.
    own.Start(jobs);
    served.Start();
    WorkProgress moving;
    // An own reader still running counts as movement in moving, alongside whatever Settled reports
    // for the served folders.
    auto done = [&] {
        const bool servedBack = served.Settled(moving);
        if (own.Running()) moving.Moved();
        return servedBack && !own.Running();
    };
    QElapsedTimer quiet;
    quiet.start();
    bool settled = done();
    // Spins with 1 ms sleeps and no event processing for up to yieldEveryMs, so files that answer
    // quickly are back before any events run.
    while (!settled && quiet.elapsed() < yieldEveryMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        settled = done();
    }
    // Only then does WaitWhileMoving wait with events running; if it still returns unsettled, the
    // served reads are abandoned through GiveUp.
    if (!settled) settled = WaitWhileMoving(station, moving, done);
    if (!settled) served.GiveUp();
    // The station's own files are read to the end whatever happened meanwhile.
    own.Join();
    // Called after Join, when no own worker touches jobs any more.
    served.TakeInto(jobs);
}

// Keeps the flag set for its lifetime and clears it on every return path of RunArchiveQuery, the
// early ones included.
class QueryGuard {
public:
    explicit QueryGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~QueryGuard() { flag_ = false; }
private:
    bool& flag_;
};

// Picks the value column's header from the probe type, with the unit in brackets. For BLY_02 the
// header depends on words in the probe name, and for the ten-type list it depends on whether the
// unit contains Sv or Gy. Example: type TRV4T with unit "nSv/h" gives " EDP [nSv/h]". A BLY_02
// probe whose name holds none of the four words gets an empty header.
QString ValueHeader(const ProbeRecord& probe) {
    const QString& type = probe.Type;
    const QString& unit = probe.Unit;
    auto is = [&](std::initializer_list<const char*> types) {
        return std::any_of(types.begin(), types.end(), [&](const char* t) { return type == QLatin1String(t); });
    };
    if (is({"GELMA", "TEZA_10"})) return QStringLiteral("Průtok [") + unit + u']';
    if (is({"BLY_02"})) {
        const QString& name = probe.Name;
        if (name.contains(QLatin1String("BETA")) || name.contains(QLatin1String("ALFA")))
            return QStringLiteral("av [") + unit + u']';
        if (name.contains(QLatin1String("PRUTOK"))) return QStringLiteral("P [") + unit + u']';
        if (name.contains(QLatin1String("TEPLOTA"))) return QStringLiteral("T [") + unit + u']';
        return {};
    }
    if (is({"QN_ELB8", "KOB2_K1", "KOB2_K2", "KOB2_K3", "KOB3", "KOB3_K1", "KOB3_K2"}))
        return QStringLiteral("N [") + unit + u']';
    if (is({"TRV3D", "TRV3D2", "TRV4T", "ZI16", "VASK", "QN_ELB1", "QN_ELB2", "QN_OJ1", "QN_OMRA", "XE14"}))
        return (unit.contains(QLatin1String("Sv")) || unit.contains(QLatin1String("Gy")) ? QStringLiteral(" EDP [")
                                                                                           : QStringLiteral(" N [")) +
               unit + u']';
    if (is({"KOB2_A", "KORVIN"})) return QStringLiteral(" av [") + unit + u']';
    if (is({"OV_1"})) return QStringLiteral(" I [") + unit + u']';
    if (is({"XE02"})) return QStringLiteral(" ") + unit;
    return QStringLiteral("Hodnota [") + unit + u']';
}
}  // namespace

// Every block starts with number, date-time and value columns of 500, 1800 and 1100 twips. KORVIN
// and XE02 add three more columns, giving 6; all other types add one, giving 4. resize gives each
// added column 600, so a KORVIN block is 500, 1800, 1100, 600, 600, 600.
ArchiveColumnBlock ColumnBlockFor(const ProbeRecord& probe) {
    ArchiveColumnBlock block;
    block.Headers = {QStringLiteral("č."), QStringLiteral("Datum a čas"), ValueHeader(probe)};
    block.Widths = {500, 1800, 1100};
    if (probe.Type == QLatin1String("KORVIN"))
        block.Headers << QStringLiteral("T [°C]") << QStringLiteral("H [%]") << QStringLiteral("t [s]");
    else if (probe.Type == QLatin1String("XE02"))
        block.Headers << QStringLiteral("D [°]") << QStringLiteral("Š [°]") << QStringLiteral("V [m]");
    else
        block.Headers << QStringLiteral("t [s]");
    block.Widths.resize(std::size_t(block.Headers.size()), 600);
    return block;
}

// Example: a range from mid-November of year Y to February of Y+2 gives three entries: Y from its
// start to 31 Dec 23:59, Y+1 whole, and Y+2 from 1 Jan 00:00 to the range end. The inner years'
// 00:00:01 start truncates to 00:00, so the first minute is covered. If the end year is before the
// start year, the loop yields nothing.
std::vector<ArchiveYearRange> SplitRangeByYear(const QDateTime& from, const QDateTime& to) {
    std::vector<ArchiveYearRange> years;
    const int first = from.date().year();
    const int last = to.date().year();
    for (int y = first; y <= last; ++y) {
        ArchiveYearRange range;
        range.Year = y;
        range.Lower = y == first ? from : QDateTime(QDate(y, 1, 1), QTime(0, 0, 1));
        range.Upper = y == last ? to : QDateTime(QDate(y, 12, 31), QTime(23, 59, 59));
        // The bounds are compared to the minute, both included.
        range.Lower = daycount::TruncateToMinute(range.Lower);
        range.Upper = daycount::TruncateToMinute(range.Upper);
        years.push_back(range);
    }
    return years;
}

// The refusal check runs on the current name before any rename. The legacy file is renamed only
// when the current name does not exist; if both exist, the current one is used. A failed rename
// returns empty, with the error pointer passed on to RenameFile.
QString ArchiveYearDbPath(Station& station, int slot, int year, QString* error) {
    const QString root = station.folder.Root();
    const QString path = archivefiles::DbFile(root, slot, year);
    // Neither read nor renamed through a link in place of a folder, nor opened when anything but
    // a file stands at its name.
    if (const QString refused = databaseway::Refusal(root, path); !refused.isEmpty()) {
        if (error) *error = refused;
        return {};
    }
    const QString legacy = archivefiles::LegacyDbFile(root, slot, year);
    if (!QFileInfo::exists(path) && QFileInfo::exists(legacy) && !archivefiles::RenameFile(path, legacy, error))
        return {};
    return path;
}

ArchiveQueryOutcome RunArchiveQuery(Station& station, const ArchiveQueryRequest& request) {
    ArchiveQueryOutcome outcome;
    ArchiveState& archive = station.archive;
    // A call made while another query is yielding to events returns Ran = false without touching
    // the grid.
    if (archive.QueryRunning) return outcome;
    QueryGuard guard(archive.QueryRunning);

    archive.GraphLogScale = false;
    station.settings.ArchiveFrom = request.From;
    station.settings.ArchiveTo = request.To;
    std::vector<int> ticked;
    // Slots outside 1..ProbeSlotCount are dropped without a message. The order of TickedSlots is
    // kept, and it decides the order of the blocks and of the graph series.
    for (int slot : request.TickedSlots)
        if (slot >= 1 && slot <= station.probes.ProbeSlotCount) ticked.push_back(slot);
    if (ticked.empty()) {
        station.status.ShowWarning(QStringLiteral("Pro vytvoření grafu dat nejsou vybrány žádné sondy !"), 2);
        return outcome;
    }
    // With more than GraphSeriesCount (15) slots, the operator is told, and, for example, 18
    // ticked slots are cut to the first 15.
    if (int(ticked.size()) > ArchiveState::GraphSeriesCount) {
        station.prompt.Tell(Prompt::Icon::Exclamation, Prompt::WarningTitle(),
                            QStringLiteral("Vybráno je %1 sond; zobrazí se jen prvních %2.")
                                .arg(ticked.size())
                                .arg(ArchiveState::GraphSeriesCount));
        ticked.resize(ArchiveState::GraphSeriesCount);
    }

    ArchiveGrid& grid = archive.Grid;
    grid.Clear();
    // The 15 x 100000 points are allocated once and zeroed on later queries, so series this query
    // does not fill read as zero points.
    if (archive.ArchiveGraphPoints.empty())
        archive.ArchiveGraphPoints.resize(std::size_t(ArchiveState::GraphSeriesCount) * ArchiveState::GraphPointCount);
    else
        std::fill(archive.ArchiveGraphPoints.begin(), archive.ArchiveGraphPoints.end(), GraphPoint{});

    const std::vector<ArchiveYearRange> years = SplitRangeByYear(request.From, request.To);
    // Every file is named first (an old-style name of the station's own is renamed here, on
    // this thread; another station's files are looked up by its folder's reader), then all are
    // queried at once; the results go into the grid in the order of the blocks.
    std::vector<YearJob> jobs;
    // Jobs are laid out probe by probe, then year by year. The job for the i-th kept slot and year
    // y sits at i * years.size() + y, which is the order nextJob walks below.
    jobs.reserve(ticked.size() * years.size());
    OwnYears own;
    servedarchive::ServedYears served(station);
    for (int slot : ticked) {
        const ProbeRecord& probe = station.probes[slot];
        // A connection beginning with FILE marks a probe served from another station's folder.
        const bool isServed = probe.Connection.startsWith(QLatin1String("FILE"));
        for (const ArchiveYearRange& range : years) {
            YearJob& job = jobs.emplace_back();
            job.range = range;
            if (isServed) {
                // The job's index is passed so ServedYears can put its result back into this same
                // job.
                served.Add(jobs.size() - 1, probe, slot, job);
            } else {
                // Naming happens on this thread, so any rename of a legacy file is finished before
                // the reader threads start.
                job.path = ArchiveYearDbPath(station, slot, range.Year, &job.error);
                job.within = station.folder.Root();
                own.Add(jobs.size() - 1);
            }
        }
    }
    ReadYears(station, jobs, own, served, request.YieldEveryMs);
    std::size_t nextJob = 0;
    bool pointsCut = false;
    // The 1-based count of blocks written; series k - 1 belongs to block k, and the final k
    // becomes SeriesCount.
    int k = 0;
    // The twip offset of the next caption: the sum of all earlier blocks' widths.
    int captionLeft = 0;
    std::vector<StoredRow> rows;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (int slot : ticked) {
        const ProbeRecord& probe = station.probes[slot];
        archive.ArchiveProbe = std::int16_t(slot);
        ++k;
        const ArchiveColumnBlock block = ColumnBlockFor(probe);
        // Each probe's block is appended to the right of the previous ones.
        const int firstCol = grid.Cols();
        grid.SetCols(firstCol + block.Width());
        int blockWidthTwips = 0;
        for (int c = 0; c < block.Width(); ++c) {
            grid.SetColWidth(firstCol + c, block.Widths[std::size_t(c)]);
            grid.SetText(0, firstCol + c, block.Headers[c]);
            blockWidthTwips += block.Widths[std::size_t(c)];
        }
        // A grid without rows gets the header row here, and the headers are written again once row
        // 0 exists.
        if (grid.Rows() < 1) {
            grid.SetRows(1);
            for (int c = 0; c < block.Width(); ++c) grid.SetText(0, firstCol + c, block.Headers[c]);
        }

        // With an empty year list, this warning repeats for each ticked probe, and each block gets
        // headers but no rows.
        if (years.empty())
            station.prompt.Tell(Prompt::Icon::Exclamation, QStringLiteral("ZOLT"), QStringLiteral("Pozor, časové období je nesprávně zadané !"));
        // The rows this block has so far; the first record of the next year lands on grid row
        // offset + 1.
        int offset = 0;
        std::vector<StoredRow> blockRows;
        const RowContext context{probe.Type, probe.Configuration, block.Width(), station.cycle.DataPeriod};
        for (std::size_t y = 0; y < years.size(); ++y) {
            // nextJob advances for every year, including years skipped by continue, which keeps it
            // in step with the job layout.
            YearJob& job = jobs[nextJob++];
            try {
                if (job.path.isEmpty() || !job.error.isEmpty()) throw QueryError{job.error};
                // Moved from the job. A year skipped after this point adds nothing, because the
                // next year's move replaces these rows.
                rows = std::move(job.rows);
                const YearRead read = job.read;
                if (read == YearRead::None) {
                    station.status.ShowWarning(QStringLiteral("Sonda ") + probe.Name +
                                                   QStringLiteral(" nemá v archivu žádné záznamy vybraného časového období."),
                                               2);
                    continue;
                }
                if (read == YearRead::TooMany) {
                    station.status.ShowWarning(QStringLiteral("Sonda ") + probe.Name +
                                                   QStringLiteral(" má v archivu příliš mnoho záznamů, skraťte vybrané časové období."),
                                               2);
                    continue;
                }
            } catch (const QueryError& error) {
                ReportError(station, error.text);
                continue;
            }
            // Example: a block whose years hold 40 and 25 records fills grid rows 1..65. The grid
            // grows only when no other block has already made it that tall.
            const int n = int(rows.size());
            // Exactly the rows the records fill: no empty row below the longest block.
            if (grid.Rows() < offset + n + 1) grid.SetRows(offset + n + 1);
            for (int j = 1; j <= n; ++j) {
                const int r = offset + j;
                // Only the first GraphPointCount (100000) rows of a block get graph points; later
                // rows set pointsCut, and its one warning comes after all blocks.
                if (r <= ArchiveState::GraphPointCount)
                    archive.GraphPointAt(k - 1, r - 1) = ArchiveRowPoint(rows[std::size_t(j - 1)], context);
                else
                    pointsCut = true;
                // Events run at most every YieldEveryMs while points are computed, while
                // QueryRunning stays set.
                if (sinceEvents.elapsed() >= request.YieldEveryMs) {
                    QCoreApplication::processEvents();
                    sinceEvents.restart();
                }
            }
            // A query within one year hands its rows over without copying them.
            if (blockRows.empty())
                blockRows = std::move(rows);
            else
                blockRows.insert(blockRows.end(), rows.begin(), rows.end());
            offset += n;
        }
        // The cells are made from the records when they are shown or written out.
        grid.SetSource(firstCol, block.Width(), std::make_shared<ArchiveBlockRows>(context, std::move(blockRows)));

        // k is at most 15 after the cut above, so index k - 1 stays within the arrays.
        archive.ArchiveGraphNames[std::size_t(k - 1)] = probe.Name;
        archive.ArchiveGraphUnits[std::size_t(k - 1)] = probe.Unit;
        // Each caption stands over its own block, whatever the widths of the blocks before.
        grid.Captions.push_back({captionLeft, blockWidthTwips, probe.Name});
        captionLeft += blockWidthTwips;
    }

    grid.Visible = true;
    for (int c = 0; c < grid.Cols(); ++c) grid.SetColAlignment(c, 1);
    if (pointsCut)
        station.status.ShowWarning(QStringLiteral("Graf ukazuje jen prvních %1 záznamů každé sondy.")
                                       .arg(ArchiveState::GraphPointCount),
                                   10);
    archive.GraphSeriesUsed = k;
    outcome.Ran = true;
    outcome.SeriesCount = k;
    outcome.RowCount = grid.Rows() - 1;
    return outcome;
}
