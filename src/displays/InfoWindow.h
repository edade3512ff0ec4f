#pragma once

class Station;

// The probe information window frm_Info: opened for SelectedProbe by the two commands of
// the "Data" menu, closed by its buttons, Esc, its close box or a new opening.
namespace info {

enum class Command { ShowState, ServiceWindow };  // "Zobraz &stav sondy", "Servisní okno"

// Closes the window when open, then opens it for SelectedProbe on CurrentMap. A selection
// that is no probe slot opens nothing.
void OpenInfoWindow(Station& station, Command command);
// Every way of closing: no probe is served for the window any more, dragging stops.
void CloseInfoWindow(Station& station);
// "&Zavřít": nothing while Label1 is shorter than 3 characters; otherwise closes the window
// and the service windows.
void PressClose(Station& station);
// Esc: dragging off, the window closed.
void PressEscape(Station& station);
// "Poloha myší": 1 ticked, 0 clear, 2 greyed (nothing).
void SetDragCheck(Station& station, int value);
// "&Servis": the service window of the window's own probe, at access level 1 only.
void PressService(Station& station);

}  // namespace info
