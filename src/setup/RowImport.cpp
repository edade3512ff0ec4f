#include "setup/RowImport.h"
#include "comm/ConnectionText.h"
#include "comm/OtherStationConfig.h"
#include "comm/ServedFolder.h"
#include "common/CzechCount.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "common/StationFolder.h"
#include "setup/ProbeConfigFile.h"
#include "setup/ProbeGrid.h"
#include "shell/Station.h"
#include <QDir>
#include <cmath>

namespace rowimport {

namespace {

constexpr int NeededLines = ImportedBlocks * probeconfig::LinesPerBlock;

QString ImportMark(const QString& line, int block) {
    return line + QStringLiteral(" - FILE:K") + QStringLiteral("%1").arg(block, 2, 10, QChar(u'0'));
}

void CopyOneBlock(ProbeGrid& grid, int row, int block, const QStringList& lines) {
    for (int k = 1; k <= probeconfig::LinesPerBlock; ++k) {
        if (k == ProbeGrid::ColAddress || k == ProbeGrid::ColConnection) continue;
        const QString& line = lines[(block - 1) * probeconfig::LinesPerBlock + k - 1];
        grid.SetCell(row, k, k == ProbeGrid::ColConfiguration ? ImportMark(line, block) : line);
    }
}

void CopyWholeTable(ProbeGrid& grid, const QStringList& lines) {
    const QString folderLink = grid.Cell(1, ProbeGrid::ColConnection);
    for (int d = 2; d <= ImportedBlocks; ++d) {
        for (int k = 1; k <= probeconfig::LinesPerBlock; ++k) {
            const QString& line = lines[(d - 1) * probeconfig::LinesPerBlock + k - 1];
            grid.SetCell(d, k, line);
            if (grid.Cell(d, k).size() > 4 && k >= 2) {
                grid.SetCell(d, ProbeGrid::ColConnection, folderLink);
                if (k == ProbeGrid::ColConfiguration) grid.SetCell(d, k, ImportMark(line, d));
            }
            if (k == ProbeGrid::ColConfiguration &&
                !grid.Cell(d, k).contains(QLatin1String("FILE:K")) &&
                grid.Cell(d, ProbeGrid::ColType).size() > 3)
                grid.SetCell(d, k, ImportMark(line, d));
        }
    }
}

}  // namespace

std::optional<QString> OtherStationFolder(const QString& connection) {
    const QString folder = comm::FileLinkFolder(connection);
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

void ApplyBlocks(ProbeGrid& grid, int row, const QString& typedAddress, const QStringList& lines) {
    if (lines.size() < NeededLines) return;
    const double n = numbers::LeadingNumber(typedAddress);
    ProbeGrid::Batch batch(grid);
    if (n >= 1 && n <= ImportedBlocks && n == std::floor(n)) {
        CopyOneBlock(grid, row, int(n), lines);
    } else if (n == 0 && row == 1) {
        CopyWholeTable(grid, lines);
    }
}

namespace {
// The greyed window says in the status bar what it waits for; the panel gets its former text
// back afterwards unless something else has been said there meanwhile.
class WaitShown {
public:
    WaitShown(StatusModel& status, const QString& text)
        : status_(status), text_(text), before_(status.PanelText(WaitPanel)) {
        status_.SetPanelText(WaitPanel, text_);
    }
    ~WaitShown() {
        if (status_.PanelText(WaitPanel) == text_) status_.SetPanelText(WaitPanel, before_);
    }
    WaitShown(const WaitShown&) = delete;
    WaitShown& operator=(const WaitShown&) = delete;

private:
    static constexpr int WaitPanel = 1;
    StatusModel& status_;
    const QString text_;
    const QString before_;
};
}  // namespace

QString ImportRows(Station& station, int row, const QString& typedAddress) {
    ProbeGrid& grid = station.setupGrid;
    // One import at a time: a second one would wait for the same file or pull the grid
    // from under the first.
    if (grid.Held()) return grid.HoldReason();
    const QString connection = grid.Cell(row, ProbeGrid::ColConnection);
    const auto folder = OtherStationFolder(connection);
    if (!folder) return {};
    const QString asked = StationFolder::Join(*folder, QLatin1String(StationFolder::ProbeConfig));
    comm::ServedFile file;
    {
        // Usually another machine's folder: even looking the file up may hang, so it is read
        // off the window's thread, and the window runs while it is waited for, the grid held.
        const QString waiting = QStringLiteral("Tabulka čeká na soubor %1").arg(asked);
        ProbeGrid::Hold hold(grid, waiting);
        const WaitShown shown(station.status, waiting);
        file = comm::ReadOtherStationConfigInBulk(station, *folder);
    }
    // Should anything have changed the row all the same, its blocks are not this row's any more.
    if (grid.Cell(row, ProbeGrid::ColConnection) != connection)
        return QStringLiteral("Řádek %1 se během čtení souboru %2 změnil, nic nebylo převzato")
            .arg(row).arg(asked);
    if (file.result == comm::ServedRead::Missing) return {};
    if (file.result != comm::ServedRead::Read) return file.path + comm::WhyNotRead(file.result, probeconfig::LargestStationFile);
    const QStringList lines = linefile::Lines(file.bytes);
    if (lines.size() < NeededLines)
        return QStringLiteral("Soubor %1 je neúplný: %2 z %3")
            .arg(file.path, czech::Counted(lines.size(), czech::Rows)).arg(NeededLines);
    ApplyBlocks(grid, row, typedAddress, lines);
    return {};
}

}  // namespace rowimport
