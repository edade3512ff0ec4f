#pragma once
#include <QString>
#include <array>
#include <cstdint>

// A display panel: where it is reached and which probes its channel lines show. A line is
// a probe list entry ("07 : name") or "?" for a channel without a probe.
struct PanelRecord {
    static constexpr int LineCapacity = 64;

    QString Name;
    std::uint8_t Address = 0;
    QString Port;                            // connection text of the panel's link
    std::array<QString, LineCapacity + 1> Lines{};  // 1..64, index 0 unused
    std::uint8_t StatusToUB8 = 0;            // 1: the cycle forwards the probe states to UB8
};

// The probe slot a panel line names: the number its first two characters form (leading
// blanks skipped); "?", an empty line or one without leading digits gives 0, no probe.
int PanelLineSlot(const QString& line);
