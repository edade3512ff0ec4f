#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class Station;

// A display panel: where it is reached and which probes its channel lines show.
struct PanelRecord {
    QString Name;
    std::uint8_t Address = 0;
    QString Port;              // connection text of the panel
    QStringList ChannelLines;  // the panel's probe lines
    std::uint8_t StatusForwarding = 0;
};

// The four panels of "PANEL.CFG" and the data panel of "PANEL_S.CFG".
struct PanelTables {
    static constexpr int PanelCount = 4;
    static constexpr int ChannelCount = 16;
    std::array<PanelRecord, PanelCount + 1> Panels{};  // 1..4, index 0 unused
    PanelRecord DataPanel;
    std::int16_t DataPanelLineCount = 0;
    bool DataPanelSendEnabled = false;  // station data goes to the data panel after every cycle
};

// Start-up check of the display panels: nothing to do when "PANEL.CFG" is missing.
// Returns the text for the warning banner, "" when all went well.
QString CheckPanelsAndDownloadRecords(Station& station);

// "PANEL.CFG": four blocks of 20 lines (name, address, port, 16 channel lines, status
// forwarding). Nothing happens when the file is missing. Returns the reason of a failure,
// "" when the file was read whole or is missing; what was read before a failure stays.
QString LoadPanelTable(Station& station);

// "PANEL_S.CFG": name, address, port, line count, that many probe lines, then the send
// switch (1 on, 0 off, anything else leaves it). Same rules as LoadPanelTable.
QString LoadDataPanelTable(Station& station);
