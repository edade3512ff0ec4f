#pragma once
#include "cycle/StatusColours.h"
#include <QObject>
#include <QString>
#include <vector>

// One marker of a situation map: the square [so(k)] in the probe's status colour, the probe
// number on it [so_c(k)] and the value with its unit [so_h(k)], kept hidden. Positions are
// twips of the map window's inner area.
struct MapMarker {
    static constexpr double Size = 320;                 // so: 320 x 320
    static constexpr double NumberWidth = 240, NumberHeight = 240;
    static constexpr double ValueWidth = 1335, ValueHeight = 255;

    int ProbeNumber = 0;  // as the group entry holds it, also when outside 1..64
    double Left = 0, Top = 0;
    ColourValue Back = Rgb(255, 255, 255);
    QString NumberText = QStringLiteral("00");
    ColourValue NumberFore = Rgb(0, 0, 0), NumberBack = Rgb(255, 255, 255);
    double NumberLeft = 0, NumberTop = 0;
    QString ValueText = QStringLiteral("?");
    ColourValue ValueFore = Rgb(0, 0, 0), ValueBack = Rgb(255, 255, 255);
    double ValueLeft = 0, ValueTop = 0;
};

// Everything one map window shows. Logic writes it and then calls Changed(); the window
// reports its inner size and whether it is minimised.
class MapModel : public QObject {
    Q_OBJECT
public:
    bool Open = false;       // the window exists
    int Ticket = 0;          // of the window that opened the model last
    bool Hidden = false;     // its layout hid it (group without members, or minimised)
    bool Minimized = false;
    double InnerWidth = 0;   // twips
    double InnerHeight = 0;
    QString Caption = QStringLiteral("Situační mapa");
    QString PicturePath;     // "" when the group names no usable picture
    std::vector<MapMarker> Markers;  // marker k is Markers[k - 1]

    void Changed() { emit changed(); }

signals:
    void changed();
};
