#pragma once

class MDI_hlavni;
class Station;

// Hangs every subsystem's windows onto the main window's menu and toolbar commands: the
// program and its tests register them through this one function. Only the browser is apart
// (RegisterBrowserWindow): it brings the web engine, which only the program and the
// browser's own tests load.
void RegisterWindowCommands(MDI_hlavni& window, Station& station);

// The browser of the setup window's "Xport" button.
void RegisterBrowserWindow(MDI_hlavni& window);
