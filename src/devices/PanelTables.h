#pragma once
#include "devices/PanelRecord.h"
#include <array>
#include <cstdint>

// The four display panels of "PANEL.CFG" and the data panel of "PANEL_S.CFG", which the
// cycle reads after every cycle to feed them.
struct PanelTables {
    static constexpr int PanelCount = 4;
    static constexpr int ChannelCount = 16;
    std::array<PanelRecord, PanelCount + 1> Panels{};  // 1..4, index 0 unused
    PanelRecord DataPanel;
    std::int16_t DataPanelLineCount = 0;  // 0..64 lines of the data panel
    bool DataPanelSendEnabled = false;    // station data goes to the data panel after every cycle
};
