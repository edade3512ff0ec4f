#pragma once

class MDI_hlavni;
class Station;

// The probe service windows that the information window's "&Servis" and the pop-up command
// "Servisní okno" open by name ("frm_TRV3D"): an open one is closed and shown again. Also
// gives the information window its way to close them.
void RegisterServiceWindowCommands(MDI_hlavni& window, Station& station);
