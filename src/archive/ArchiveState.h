#pragma once
#include "archive/ArchiveGrid.h"
#include "archive/GraphLogSwitch.h"
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// One point of an archive graph series: a time (day count since 30.12.1899, as the
// database stores it) and a value.
struct GraphPoint {
    double Time = 0;
    double Value = 0;
};

// The archive's shared state: the shared folder, the current archive record that the
// cycle, the answer decoders and the panel download fill before an append, and the result
// of the last archive query.
struct ArchiveState {
    // --- shared folder ("CESTY.CFG") ---
    QString SharePath;          // where didu.akt, didu.cfg and the databases are published
    QString SharePathCopy;      // the same folder; the window exits copy didu.akt there
    QString ShareDatabasePath;  // SharePath + "/DATABASE"
    std::array<std::int16_t, 4> ShareEnabled{};  // element 0: 1 = sharing on
    std::int32_t ShareCopyResult = 0;  // result of the cycle's and menu exit's copies
    std::int32_t ExitCopyResult = 0;   // result of the close-box and unload copies
    bool ShareOn() const { return ShareEnabled[0] == 1; }

    // --- the database being worked on ---
    QString ArchiveDbPath;

    // --- the current archive record; whoever appends fills all five right before ---
    QDateTime RecordTime;
    float RecordValue = 0;              // stored as Pocet_Imp (whole number)
    std::int32_t RecordMeasuringTime = 1;  // seconds, stored as Cas_mereni
    float RecordT = 0;                  // temperature, 0 where the probe has none
    float RecordH = 0;                  // humidity, stored as H (whole number)

    // --- the last archive query (its range is station.settings.ArchiveFrom/ArchiveTo,
    // kept in ZOLT_PC.CFG) ---
    static constexpr int GraphSeriesCount = 15;
    static constexpr int GraphPointCount = 100000;
    std::int16_t ArchiveProbe = 0;  // the last ticked slot; its limits go into the graph
    std::array<QString, GraphSeriesCount> ArchiveGraphNames;
    std::array<QString, GraphSeriesCount> ArchiveGraphUnits;
    // Series k - 1, point r - 1 for the k-th ticked probe and grid row r; allocated by the
    // first query (15 x 100000 points), zeroed by every further one.
    std::vector<GraphPoint> ArchiveGraphPoints;
    GraphPoint& GraphPointAt(int series, int point) {
        return ArchiveGraphPoints[std::size_t(series) * GraphPointCount + std::size_t(point)];
    }
    // Ticked probes of the last query that have a graph series (at most 15).
    int GraphSeriesUsed = 0;
    ArchiveGrid Grid;       // the archive window's grid and caption labels
    bool QueryRunning = false;  // a query yields between rows; a second one must not start
    // The range and the graph check boxes of the last query, for a redraw once the query
    // dialog is gone (day counts; axis mode 0 common, 1 by unit).
    double LastQueryFrom = 0;
    double LastQueryTo = 0;
    bool LastQueryLimitLines = false;
    int LastQueryAxisMode = 0;
    bool TestArchiveRunning = false;  // the test-archive generator yields between passes
    bool ImportRunning = false;       // the data-logger import yields between records

    // --- graph settings shared by the archive graph, the spectra and the live trend ---
    double GraphYMax = 0;
    GraphLogSwitch GraphLogScale;
};
