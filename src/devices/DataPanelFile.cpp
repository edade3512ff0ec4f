/*
 * Moves the data panel table between the station and "PANEL_S.CFG". Load reads the head through
 * PanelFileLines, then the line count, that many probe lines and the send switch, and stops at the
 * first bad value. Save writes the same fields in the same order, so Load reads back what Save
 * wrote.
 */
#include "devices/DataPanelFile.h"
#include "common/LineFile.h"
#include "devices/PanelFileLines.h"
#include "shell/Station.h"

QString LoadDataPanelTable(Station& station) {
    QString error;
    std::optional<PanelFileLines> file = PanelFileLines::Open(station, StationFolder::DataPanel, &error);
    if (!file) return error;
    PanelFileLines& in = *file;
    PanelTables& t = station.panels;
    if (!in.Head(t.DataPanel)) return in.Error();
    const std::optional<std::int16_t> count = in.Int16();
    if (!count) return in.Error();
    // The panel has 64 lines: a larger count would run past them.
    if (*count < 0 || *count > PanelRecord::LineCapacity)
        return in.BadNumber(4) + QStringLiteral(" (počet řádků %1 není 0..%2)")
                                     .arg(*count).arg(PanelRecord::LineCapacity);
    t.DataPanelLineCount = 0;  // grows with the lines read, so none is taken unread
    for (int k = 1; k <= *count; ++k) {
        const std::optional<QString> line = in.Text();
        if (!line) return in.Error();
        t.DataPanel.Lines[size_t(k)] = *line;
        t.DataPanelLineCount = std::int16_t(k);
    }
    t.DataPanelLineCount = *count;
    // The switch takes 1 and 0; any other whole number (2, or 70000) leaves it as it was.
    const std::optional<double> send = in.Whole();
    if (!send) return in.Error();
    if (*send == 1) t.DataPanelSendEnabled = true;
    else if (*send == 0) t.DataPanelSendEnabled = false;
    return {};
}

QString SaveDataPanelTable(const Station& station) {
    const PanelTables& t = station.panels;
    QStringList lines;
    // The order must match Load: name, address, port, count, the lines, then the switch.
    lines << t.DataPanel.Name << PanelNumberLine(t.DataPanel.Address) << t.DataPanel.Port
          << PanelNumberLine(t.DataPanelLineCount);
    for (int k = 1; k <= t.DataPanelLineCount; ++k) lines << t.DataPanel.Lines[size_t(k)];
    lines << PanelNumberLine(t.DataPanelSendEnabled ? 1 : 0);
    QString error;
    if (!linefile::Write(station.folder.File(StationFolder::DataPanel), lines,
                         linefile::LastLine::Terminated, &error))
        return QString::fromLatin1(StationFolder::DataPanel) + QStringLiteral(": ") + error;
    return {};
}
