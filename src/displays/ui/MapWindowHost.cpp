/*
 * Lets logic open a situation map by number. The host registers itself in the station's displays
 * when built, clears that entry on destruction only if it still points here, and ignores any map
 * other than 1 or 2.
 */
#include "displays/ui/MapWindowHost.h"
#include "displays/ui/frm_Mapa.h"
#include "shell/Station.h"
#include <QMdiArea>

MapWindowHost::MapWindowHost(Station& station, QMdiArea* area, QMenu* dataMenu)
    : QObject(area), station_(station), area_(area), dataMenu_(dataMenu) {
    station_.displays.MapHost = this;
}

MapWindowHost::~MapWindowHost() {
    if (station_.displays.MapHost == this) station_.displays.MapHost = nullptr;
}

void MapWindowHost::EnsureMapOpen(int map) {
    if (map == 1 || map == 2) frm_Mapa::Open(station_, area_, map, dataMenu_);
}
