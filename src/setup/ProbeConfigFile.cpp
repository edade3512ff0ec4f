#include "setup/ProbeConfigFile.h"
#include "archive/FileCopy.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "common/StationFolder.h"
#include "setup/ProbeGrid.h"
#include "setup/ProbeTableFill.h"
#include "shell/Station.h"
#include <QDir>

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

Timing ApplyLines(const QStringList& lines, ProbeGrid& grid) {
    auto line = [&](int index) { return index < lines.size() ? lines[index] : QString(); };
    for (int row = 1; row <= Blocks; ++row)
        for (int column = 1; column <= LinesPerBlock; ++column)
            grid.SetCell(row, column, line(LinesPerBlock * (row - 1) + column - 1));
    return {static_cast<float>(numbers::LeadingNumber(line(CellLines))),
            static_cast<float>(numbers::LeadingNumber(line(CellLines + 1)))};
}

}  // namespace probeconfig

namespace {

QString SaveProbeConfig(Station& station, const QString& file) {
    const QStringList lines = probeconfig::Lines(station.setupGrid, station.comm.AnswerTimeout,
                                                 station.cycle.DataPeriod);
    QString error;
    if (!linefile::WriteAtomically(file, lines, linefile::LastLine::Terminated, &error))
        return QStringLiteral("Soubor %1 nelze uložit: %2").arg(file, error);
    return {};
}

// Client stations take the configuration from the shared folder; only the station's own
// file is published there, never a copy saved under another name, nor a save that failed.
void PublishToShare(Station& station, const QString& path, const QString& file) {
    if (!probeconfig::IsStationFileName(path) || !station.archive.ShareOn()) return;
    std::int32_t result = 0;
    CopyFileWithStatus(station, file, station.archive.SharePath + QStringLiteral("/didu.cfg"),
                       result, 1);
}

constexpr double NoteSeconds = 10;

// note gets what the banner must say about a value that was not taken as it stands.
QString LoadProbeConfig(Station& station, const QString& file, QString& note) {
    const auto lines = linefile::Read(file);
    const probeconfig::Timing timing = probeconfig::ApplyLines(lines.value_or(QStringList()),
                                                               station.setupGrid);
    station.comm.AnswerTimeout = timing.AnswerTimeout;
    station.cycle.DataPeriod = timing.DataPeriod;
    // The cycle counts the seconds it covers, period times skipped periods, in whole numbers;
    // and the tick runs a period of a day or longer once a day anyway.
    if (timing.DataPeriod > probeconfig::LongestDataPeriod) {
        station.cycle.DataPeriod = probeconfig::LongestDataPeriod;
        note = QStringLiteral("Soubor %1: perioda měření %2 s je delší než den, platí %3 s")
                   .arg(file, lines.value_or(QStringList()).value(probeconfig::CellLines + 1).trimmed())
                   .arg(probeconfig::LongestDataPeriod);
    }
    return lines ? QString() : QStringLiteral("Soubor %1 nelze přečíst").arg(file);
}

}  // namespace

QString LoadSaveProbeConfig(Station& station, int mode, const QString& path) {
    ProbeGrid& grid = station.setupGrid;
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
