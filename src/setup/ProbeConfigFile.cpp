#include "setup/ProbeConfigFile.h"
#include "archive/CopyFileWithStatus.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "common/StationFolder.h"
#include "setup/ProbeGrid.h"
#include "setup/ProbeTableFill.h"
#include "shell/Station.h"
#include <QDir>
#include <QFile>
#include <algorithm>

namespace probeconfig {

bool IsStationFileName(const QString& path) {
    return path.compare(QLatin1String(StationFolder::ProbeConfig), Qt::CaseInsensitive) == 0;
}

QString ResolvePath(const QString& stationRoot, const QString& path) {
    if (IsStationFileName(path))
        return StationFolder::FindCaseInsensitive(stationRoot, StationFolder::ProbeConfig);
    return QDir(stationRoot).filePath(path);
}

QStringList Lines(const ProbeGrid& grid, double answerTimeoutMs, double dataPeriod) {
    QStringList lines;
    lines.reserve(LineCount);
    for (int row = 1; row <= Blocks; ++row)
        for (int column = 1; column <= LinesPerBlock; ++column)
            lines << grid.Cell(row, column);
    lines << numbers::PrintNumber(answerTimeoutMs, true) << numbers::PrintNumber(dataPeriod, true);
    return lines;
}

linefile::BoundedRead ReadConfigFile(const QString& path, QByteArray& bytes) {
    return linefile::ReadAtMost(path, LargestStationFile, bytes);
}

QString ReadRefusal(const QString& file, linefile::BoundedRead result) {
    switch (result) {
    case linefile::BoundedRead::Unreadable: return QStringLiteral("Soubor %1 nelze přečíst").arg(file);
    case linefile::BoundedRead::TooLarge:
        return QStringLiteral("Soubor %1 je větší než 1 MiB, takový soubor stanice nepíše").arg(file);
    case linefile::BoundedRead::Read: break;
    }
    return {};
}

namespace {

// The cycle and the transaction count these times in whole numbers, a single holds no more
// than 3.4E+38 of them, and a saved file must read back the same: beyond the longest time
// either way the time is taken as the longest. held tells when a time above it was cut.
float HeldWithin(const QString& text, double longest, bool& held) {
    const double value = numbers::LeadingNumber(text);
    held = value > longest;
    return static_cast<float>(std::clamp(value, -longest, longest));
}

}  // namespace

void HoldDataPeriod(double& dataPeriod) {
    constexpr double ShortestDataPeriod = 1;
    if (!(dataPeriod >= ShortestDataPeriod)) dataPeriod = ShortestDataPeriod;
    dataPeriod = std::min(dataPeriod, LongestDataPeriod);
}

void HoldTimings(float& answerTimeoutMs, double& dataPeriod) {
    constexpr float DefaultAnswerTimeoutMs = 1000;
    if (!(answerTimeoutMs > 0)) answerTimeoutMs = DefaultAnswerTimeoutMs;
    answerTimeoutMs = std::min(answerTimeoutMs, float(LongestAnswerTimeout));
    HoldDataPeriod(dataPeriod);
}

Timing ApplyLines(const QStringList& lines, ProbeGrid& grid) {
    auto line = [&](int index) { return index < lines.size() ? lines[index] : QString(); };
    for (int row = 1; row <= Blocks; ++row)
        for (int column = 1; column <= LinesPerBlock; ++column)
            grid.SetCell(row, column, line(LinesPerBlock * (row - 1) + column - 1));
    Timing timing;
    timing.AnswerTimeout = HeldWithin(line(CellLines), LongestAnswerTimeout, timing.AnswerTimeoutHeld);
    timing.DataPeriod = HeldWithin(line(CellLines + 1), LongestDataPeriod, timing.DataPeriodHeld);
    return timing;
}

}  // namespace probeconfig

namespace {

QString SaveProbeConfig(Station& station, const QString& file) {
    const QStringList lines = probeconfig::Lines(station.setupGrid, station.comm.AnswerTimeout,
                                                 station.cycle.DataPeriod);
    QString error;
    if (!linefile::Write(file, lines, linefile::LastLine::Terminated, &error))
        return QStringLiteral("Soubor %1 nelze uložit: %2").arg(file, error);
    return {};
}

// Client stations take the configuration from the shared folder; only the station's own
// file is published there, never a copy saved under another name, nor a save that failed.
void PublishToShare(Station& station, const QString& path, const QString& file) {
    if (!probeconfig::IsStationFileName(path) || !station.archive.ShareOn()) return;
    std::int32_t result = 0;
    CopyFileWithStatus(station, file, station.archive.SharePath + QStringLiteral("/didu.cfg"),
                       result, 1, CopyWait::ToItsEnd);
}

constexpr double NoteSeconds = 10;

// note gets what the banner must say about a time that was not taken as it stands.
QString LoadProbeConfig(Station& station, const QString& file, QString& note) {
    QByteArray bytes;
    const linefile::BoundedRead result = probeconfig::ReadConfigFile(file, bytes);
    const QStringList read =
        result == linefile::BoundedRead::Read ? linefile::Lines(bytes) : QStringList();
    const probeconfig::Timing timing = probeconfig::ApplyLines(read, station.setupGrid);
    station.comm.AnswerTimeout = timing.AnswerTimeout;
    station.cycle.DataPeriod = timing.DataPeriod;
    QStringList held;
    if (timing.AnswerTimeoutHeld)
        held << QStringLiteral("čekání na odpověď %1 ms je delší než den, platí %2 ms")
                    .arg(read.value(probeconfig::CellLines).trimmed())
                    .arg(probeconfig::LongestAnswerTimeout, 0, 'f', 0);
    if (timing.DataPeriodHeld)
        held << QStringLiteral("perioda měření %1 s je delší než %2 s, platí %2 s")
                    .arg(read.value(probeconfig::CellLines + 1).trimmed())
                    .arg(probeconfig::LongestDataPeriod, 0, 'f', 0);
    if (!held.isEmpty()) note = QStringLiteral("Soubor %1: ").arg(file) + held.join(QStringLiteral(", "));
    return probeconfig::ReadRefusal(file, result);
}

}  // namespace

QString LoadSaveProbeConfig(Station& station, int mode, const QString& path) {
    ProbeGrid& grid = station.setupGrid;
    // A row import waiting for another station's file holds the grid: a file saved now would
    // lack its rows, a load would put them into another configuration.
    if (grid.Held()) return grid.HoldReason();
    QString error, note;
    {
        ProbeGrid::Batch batch(grid);
        grid.SetRowCount(probeconfig::Blocks + 1);
        const QString file = probeconfig::ResolvePath(station.folder.Root(), path);
        if (mode == probeconfig::Save || mode == probeconfig::Load) {
            error = mode == probeconfig::Save ? SaveProbeConfig(station, file)
                                              : LoadProbeConfig(station, file, note);
            if (mode == probeconfig::Save && error.isEmpty()) PublishToShare(station, path, file);
            station.probes.ProbeCount = CountProbes(grid);
        }
    }
    const QString rowWarning = LoadProbeTableFromGrid(station);
    // Shown after the rebuild, whose own warning would replace it.
    if (!note.isEmpty())
        station.status.ShowWarning(rowWarning.isEmpty() ? note : rowWarning + QStringLiteral("; ") + note,
                                   NoteSeconds);
    return error;
}
