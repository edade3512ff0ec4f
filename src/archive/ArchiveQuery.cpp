#include "archive/ArchiveQuery.h"
#include "archive/ArchiveBlockRows.h"
#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveRowValues.h"
#include "archive/DayCount.h"
#include "archive/ServedArchive.h"
#include "shell/Station.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <thread>

namespace {
constexpr int MaxRowsPerYear = 100000;

struct QueryError {
    QString text;
};

void ReportError(Station& station, const QString& description) {
    station.status.ShowWarning(
        QStringLiteral("Nastala chyba při přístupu k souboru ") + description + QStringLiteral(")"), 10);
}

enum class YearRead { Rows, None, TooMany };

// One year file of one probe, read away from the window's thread.
struct YearJob {
    QString path;  // empty: `error` says why the file cannot be named
    ArchiveYearRange range;
    QString error;     // set before the read: the file is not read
    QByteArray image;  // another station's file, read whole beforehand (`served`)
    bool served = false;
    YearRead read = YearRead::None;
    std::vector<StoredRow> rows;
};

// Reads the rows of one year within the bounds, after counting them. The file is closed
// again before the rows go into the grid, so an append of the cycle in between never
// waits for this reader.
YearRead ReadYear(YearJob& job) {
    const QString& path = job.path;
    const ArchiveYearRange& range = job.range;
    std::vector<StoredRow>& rows = job.rows;
    rows.clear();
    ArchiveDatabase db;
    const bool opened = job.served ? db.OpenImage(std::move(job.image), path)
                                   : db.Open(path, ArchiveDatabase::Access::ReadOnly);
    if (!opened) throw QueryError{db.LastError()};
    const QStringList columns = db.Columns();
    if (columns.isEmpty()) {
        const QString why = db.LastError().isEmpty() ? QStringLiteral("tabulka S_zaznam chybí") : db.LastError();
        throw QueryError{QStringLiteral("%1: %2").arg(path, why)};
    }
    const double lower = daycount::FromDateTime(range.Lower) - daycount::Tolerance;
    const double upper = daycount::FromDateTime(range.Upper) + daycount::Tolerance;
    const QString where = QStringLiteral(" FROM S_zaznam WHERE Cas_Zaznam >= ? AND Cas_Zaznam <= ?");
    qint64 count = 0;
    {
        QSqlQuery q = db.NewQuery();
        if (!db.Select(q, QStringLiteral("SELECT COUNT(*)") + where, {lower, upper}) || !q.next())
            throw QueryError{QStringLiteral("%1: %2").arg(path, db.LastError())};
        count = q.value(0).toLongLong();
    }
    if (count == 0) return YearRead::None;
    if (count > MaxRowsPerYear) return YearRead::TooMany;

    // Files of earlier years may lack the later columns; they read as empty.
    auto column = [&](const char* name) {
        return columns.contains(QLatin1String(name)) ? QLatin1String(name) : QLatin1String("NULL");
    };
    const QString sql = QStringLiteral("SELECT Cas_Zaznam, Pocet_Imp, Cas_mereni, %1, %2, %3")
                            .arg(column("T"), column("H"), column("Tint")) +
                        where + QStringLiteral(" ORDER BY Cas_Zaznam");
    rows.reserve(std::size_t(count));
    // The integer columns hold 32 bits at most in every station's databases. A file
    // copied from another station may hold anything there; a value no such column can
    // hold reads as empty instead of being cast out of range.
    auto whole = [](const std::optional<double>& d) -> std::optional<qint64> {
        if (!d || !(*d >= -2147483648.0 && *d <= 2147483647.0)) return std::nullopt;
        return qint64(*d);
    };
    const bool read = db.ForEachRow(sql, {lower, upper}, [&](const ArchiveDatabase::NumberRow& v) {
        StoredRow row;
        row.Time = v[0];
        row.Count = v[1];
        row.MeasuringTime = whole(v[2]);
        row.T = v[3];
        row.H = whole(v[4]);
        row.Tint = v[5];
        rows.push_back(row);
    });
    if (!read) throw QueryError{QStringLiteral("%1: %2").arg(path, db.LastError())};
    return YearRead::Rows;
}

// Reads the year files side by side, each on its own connection, so a query over many
// probes waits for the slowest file rather than for all of them in turn. The window's
// events are served meanwhile, as while the rows go into the grid.
void ReadYearsSideBySide(std::vector<YearJob>& jobs, int yieldEveryMs) {
    std::atomic<std::size_t> next{0};
    std::atomic<unsigned> running{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < jobs.size();) {
            YearJob& job = jobs[i];
            if (job.path.isEmpty() || !job.error.isEmpty()) continue;
            try {
                job.read = ReadYear(job);
            } catch (const QueryError& error) {
                job.error = error.text;
            }
        }
        --running;
    };
    const unsigned threads =
        unsigned(std::min<std::size_t>(jobs.size(), std::max(1u, std::thread::hardware_concurrency())));
    running = threads;
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    while (running > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (sinceEvents.elapsed() >= yieldEveryMs) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
    }
    for (std::thread& worker : workers) worker.join();
}

class QueryGuard {
public:
    explicit QueryGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~QueryGuard() { flag_ = false; }
private:
    bool& flag_;
};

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

QString ArchiveYearDbPath(Station& station, int slot, int year, QString* error) {
    const QString root = station.folder.Root();
    const QString path = archivefiles::DbFile(root, slot, year);
    const QString legacy = archivefiles::LegacyDbFile(root, slot, year);
    if (!QFileInfo::exists(path) && QFileInfo::exists(legacy) && !archivefiles::RenameFile(path, legacy, error))
        return {};
    return path;
}

ArchiveQueryOutcome RunArchiveQuery(Station& station, const ArchiveQueryRequest& request) {
    ArchiveQueryOutcome outcome;
    ArchiveState& archive = station.archive;
    if (archive.QueryRunning) return outcome;
    QueryGuard guard(archive.QueryRunning);

    archive.GraphLogScale = false;
    station.settings.ArchiveFrom = request.From;
    station.settings.ArchiveTo = request.To;
    std::vector<int> ticked;
    for (int slot : request.TickedSlots)
        if (slot >= 1 && slot <= station.probes.ProbeSlotCount) ticked.push_back(slot);
    if (ticked.empty()) {
        station.status.ShowWarning(QStringLiteral("Pro vytvoření grafu dat nejsou vybrány žádné sondy !"), 2);
        return outcome;
    }
    if (int(ticked.size()) > ArchiveState::GraphSeriesCount) {
        station.prompt.Tell(Prompt::Icon::Exclamation, Prompt::WarningTitle(),
                            QStringLiteral("Vybráno je %1 sond; zobrazí se jen prvních %2.")
                                .arg(ticked.size())
                                .arg(ArchiveState::GraphSeriesCount));
        ticked.resize(ArchiveState::GraphSeriesCount);
    }

    ArchiveGrid& grid = archive.Grid;
    grid.Clear();
    if (archive.ArchiveGraphPoints.empty())
        archive.ArchiveGraphPoints.resize(std::size_t(ArchiveState::GraphSeriesCount) * ArchiveState::GraphPointCount);
    else
        std::fill(archive.ArchiveGraphPoints.begin(), archive.ArchiveGraphPoints.end(), GraphPoint{});

    const std::vector<ArchiveYearRange> years = SplitRangeByYear(request.From, request.To);
    // Every file is named first (an old-style name of the station's own is renamed here, on
    // this thread; another station's file is read whole by its folder's reader meanwhile), then
    // all are queried at once; the results go into the grid in the order of the blocks.
    std::vector<YearJob> jobs;
    jobs.reserve(ticked.size() * years.size());
    servedarchive::YearReader served(station);
    for (int slot : ticked) {
        // A copy: events run while another station's files are read.
        const ProbeRecord probe = station.probes[slot];
        for (const ArchiveYearRange& range : years) {
            YearJob job;
            job.range = range;
            job.served = probe.Connection.startsWith(QLatin1String("FILE"));
            if (job.served) {
                servedarchive::YearImage image = served.Read(probe, slot, range.Year);
                job.path = image.path;
                job.image = std::move(image.bytes);
                job.error = image.error;
            } else {
                job.path = ArchiveYearDbPath(station, slot, range.Year, &job.error);
            }
            jobs.push_back(std::move(job));
        }
    }
    ReadYearsSideBySide(jobs, request.YieldEveryMs);
    std::size_t nextJob = 0;
    bool pointsCut = false;
    int k = 0;
    int captionLeft = 0;
    std::vector<StoredRow> rows;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (int slot : ticked) {
        const ProbeRecord& probe = station.probes[slot];
        archive.ArchiveProbe = std::int16_t(slot);
        ++k;
        const ArchiveColumnBlock block = ColumnBlockFor(probe);
        const int firstCol = grid.Cols();
        grid.SetCols(firstCol + block.Width());
        int blockWidthTwips = 0;
        for (int c = 0; c < block.Width(); ++c) {
            grid.SetColWidth(firstCol + c, block.Widths[std::size_t(c)]);
            grid.SetText(0, firstCol + c, block.Headers[c]);
            blockWidthTwips += block.Widths[std::size_t(c)];
        }
        if (grid.Rows() < 1) {
            grid.SetRows(1);
            for (int c = 0; c < block.Width(); ++c) grid.SetText(0, firstCol + c, block.Headers[c]);
        }

        if (years.empty())
            station.prompt.Tell(Prompt::Icon::Exclamation, QStringLiteral("ZOLT"), QStringLiteral("Pozor, časové období je nesprávně zadané !"));
        int offset = 0;
        std::vector<StoredRow> blockRows;
        const RowContext context{probe.Type, probe.Configuration, block.Width(), station.cycle.DataPeriod};
        for (std::size_t y = 0; y < years.size(); ++y) {
            YearJob& job = jobs[nextJob++];
            try {
                if (job.path.isEmpty() || !job.error.isEmpty()) throw QueryError{job.error};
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
            const int n = int(rows.size());
            // Exactly the rows the records fill: no empty row below the longest block.
            if (grid.Rows() < offset + n + 1) grid.SetRows(offset + n + 1);
            for (int j = 1; j <= n; ++j) {
                const int r = offset + j;
                if (r <= ArchiveState::GraphPointCount)
                    archive.GraphPointAt(k - 1, r - 1) = ArchiveRowPoint(rows[std::size_t(j - 1)], context);
                else
                    pointsCut = true;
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
