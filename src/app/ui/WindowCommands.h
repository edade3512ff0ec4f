#pragma once

class MDI_hlavni;
class Station;

// Hangs every subsystem's windows onto the main window's menu and toolbar commands: the
// program and its tests register them through this one function. Only the browser is apart
// (RegisterBrowserWindow): it is a program of its own, found beside the station's.
void RegisterWindowCommands(MDI_hlavni& window, Station& station);

// The browser of the setup window's "Xport" button ("zolt-browser" beside the running
// program); its failures go to the warning banner.
void RegisterBrowserWindow(MDI_hlavni& window, Station& station);
