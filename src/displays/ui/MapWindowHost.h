#pragma once
#include "displays/MapWindows.h"
#include <QObject>

class QMdiArea;
class QMenu;
class Station;

// Creates the map windows in the main window's MDI area when logic refers to them.
class MapWindowHost : public QObject, public MapWindows {
    Q_OBJECT
public:
    MapWindowHost(Station& station, QMdiArea* area, QMenu* dataMenu);
    ~MapWindowHost() override;
    void EnsureMapOpen(int map) override;

private:
    Station& station_;
    QMdiArea* area_;
    QMenu* dataMenu_;
};
