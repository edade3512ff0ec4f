#pragma once
#include "displays/BarGraphModel.h"
#include "displays/InfoWindowModel.h"
#include "displays/MapModel.h"
#include "displays/SiteDisplayModel.h"
#include "displays/TrendRecorder.h"
#include <QSet>
#include <array>
#include <functional>

class MapWindows;

// State of the live displays.
struct DisplayState {
    BarGraphModel BarGraph;  // the rows of frm_Bargraf
    int SelectedProbe = 0;   // slot picked by the last click on a row or a map marker

    std::array<MapModel, 3> Maps;  // frm_Mapa_1, frm_Mapa_2; index 0 unused
    MapWindows* MapHost = nullptr; // creates map windows; none without a screen
    bool MarkerDragEnabled = false;  // "Poloha myší" of the information window
    bool MarkerDragActive = false;   // a marker is pressed with the left button
    double MarkerGrabX = 0, MarkerGrabY = 0;
    QSet<QString> ReportedPictures;  // pictures already reported as missing

    SiteDisplayModel SiteDisplay;    // frm_DOLN
    InfoWindowModel Info;            // frm_Info
    TrendRecorder Trend;             // frm_prubeh

    // Closes and shows again a window of another subsystem by name (service windows);
    // CloseWindow closes one when it is open. Unset: nothing happens.
    std::function<void(const QString&)> ReopenWindow;
    std::function<void(const QString&)> CloseWindow;
};
