#pragma once

class MDI_hlavni;
class Station;

// The situation maps, the site display, the probe information window and the live trend
// on the main window's commands ("frm_Mapa_1", "frm_Mapa_2", "frm_DOLN", "frm_prubeh",
// "m21d", "m22d"); the maps are also created whenever logic refers to them.
void RegisterDisplayWindows(MDI_hlavni& window, Station& station);
