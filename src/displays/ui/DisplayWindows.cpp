/*
 * Binds the main window's display commands to the functions that open each window, and installs
 * the map host so logic can open maps by number. Every command is a lambda that captures the main
 * window and the station by reference, so both must outlive the registered commands.
 */
#include "displays/ui/DisplayWindows.h"
#include "displays/InfoWindow.h"
#include "displays/ui/MapWindowHost.h"
#include "displays/ui/frm_DOLN.h"
#include "displays/ui/frm_Info.h"
#include "displays/ui/frm_Mapa.h"
#include "displays/ui/frm_prubeh.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include <QMdiArea>

void RegisterDisplayWindows(MDI_hlavni& window, Station& station) {
    // Parented to the MDI area through its QObject base, so the area owns and deletes it.
    new MapWindowHost(station, window.MdiArea(), window.PopupMenu());
    for (int map : {1, 2})
        window.SetCommand(frm_Mapa::FormName(map), [&window, &station, map] {
            frm_Mapa::Open(station, window.MdiArea(), map, window.PopupMenu());
        });
    window.SetCommand(QStringLiteral("frm_DOLN"), [&station] { frm_DOLN::Open(station); });
    window.SetCommand(QStringLiteral("frm_prubeh"), [&station] {
        frm_prubeh::Open(station);
        // Opening the window postpones the daily rebuild of a running trend.
        station.displays.Trend.PointCount = 1;
    });
    frm_Info::Follow(station, &window, window.MdiArea());
    window.SetCommand(QStringLiteral("m21d"),
                      [&station] { info::OpenInfoWindow(station, info::Command::ShowState); });
    window.SetCommand(QStringLiteral("m22d"),
                      [&station] { info::OpenInfoWindow(station, info::Command::ServiceWindow); });
}
