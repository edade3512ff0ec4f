#pragma once

class MDI_hlavni;
class Station;

// The main window's commands of the probe setup: "LoadSetupForm" (the start-up's load of the
// setup window), "frm_SETUP" (the setup command) and "frm_skupiny" (the groups editor).
void RegisterSetupWindowCommands(MDI_hlavni& window, Station& station);
