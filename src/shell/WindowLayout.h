#pragma once
#include <optional>

// The content of ZOLT.INI: the main window's state and position, the states of the bar-graph
// and map windows, and the arrangement of the child windows. A value the file did not hold
// (or held garbled) is empty, and the window it belongs to is left as it is.
struct WindowLayout {
    // Window states as the file keeps them: 0 normal, 1 minimised, 2 maximised.
    std::optional<int> MainWindowState;
    // Position and size of the main window in twips (15 twips a pixel); as read, positions
    // lie within +-15,000,000 and sizes within 0..15,000,000.
    std::optional<float> MainTop;
    std::optional<float> MainLeft;
    std::optional<float> MainWidth;
    std::optional<float> MainHeight;
    std::optional<int> BarGraphWindowState;
    std::optional<int> Map1WindowState;
    std::optional<int> Map2WindowState;
    // 0 cascade, 1 one above the other, 2 side by side.
    std::optional<int> WindowArrangement;

    bool operator==(const WindowLayout&) const = default;
};
