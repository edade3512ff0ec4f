#pragma once

class MDI_hlavni;
class Station;

// The probe service windows that the information window's "&Servis" and the pop-up command
// "Servisní okno" open by name ("frm_TRV3D"); the main window closes an open one first.
// Also the panel windows of the setup window's buttons "QN-HU16" and "QN-YK4T".
void RegisterServiceWindowCommands(MDI_hlavni& window, Station& station);
