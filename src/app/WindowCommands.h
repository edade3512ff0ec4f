#pragma once

class MDI_hlavni;
class Station;

// Hangs every subsystem's windows onto the main window's menu and toolbar commands.
void RegisterWindowCommands(MDI_hlavni& window, Station& station);
