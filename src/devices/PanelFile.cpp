/*
 * Moves the four display panels between the station and its panel file, 20 lines per panel in one
 * fixed order that load and save must both follow.
 */
#include "devices/PanelFile.h"
#include "common/LineFile.h"
#include "devices/PanelFileLines.h"
#include "shell/Station.h"

QString LoadPanelTable(Station& station) {
    QString error;
    std::optional<PanelFileLines> file = PanelFileLines::Open(station, StationFolder::Panels, &error);
    if (!file) return error;
    PanelFileLines& in = *file;
    for (int n = 1; n <= PanelTables::PanelCount; ++n) {
        PanelRecord& panel = station.panels.Panels[size_t(n)];
        // Any short or unreadable field stops the load at once with the reader's message.
        if (!in.Head(panel)) return in.Error();
        for (int ch = 1; ch <= PanelTables::ChannelCount; ++ch) {
            const std::optional<QString> line = in.Text();
            if (!line) return in.Error();
            // Channel lines fill Lines[1..16]; index 0 is not written here.
            panel.Lines[size_t(ch)] = *line;
        }
        const std::optional<std::uint8_t> toUb8 = in.Byte();
        if (!toUb8) return in.Error();
        panel.StatusToUB8 = *toUb8;
    }
    return {};
}

QString SavePanelTable(const Station& station) {
    QStringList lines;
    for (int n = 1; n <= PanelTables::PanelCount; ++n) {
        const PanelRecord& panel = station.panels.Panels[size_t(n)];
        // Same order as LoadPanelTable reads: name, address, port, then the channel lines and the
        // status switch.
        lines << panel.Name << PanelNumberLine(panel.Address) << panel.Port;
        for (int ch = 1; ch <= PanelTables::ChannelCount; ++ch) lines << panel.Lines[size_t(ch)];
        lines << PanelNumberLine(panel.StatusToUB8);
    }
    QString error;
    if (!linefile::Write(station.folder.File(StationFolder::Panels), lines, linefile::LastLine::Terminated,
                         &error))
        return QString::fromLatin1(StationFolder::Panels) + QStringLiteral(": ") + error;
    return {};
}
