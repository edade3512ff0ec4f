#pragma once
#include <QChar>
#include <QString>

class Station;

// The GM probe window frm_TRV3D without its widget. It never talks to the probe: its buttons
// leave a request that the cycle serves in the probe's turn while the probe's information
// window is open.
namespace trv3dwindow {

// The window's name: its requests wait for the cycle under it.
inline const QString WindowName = QStringLiteral("frm_TRV3D");
inline constexpr int ReadRequest = 1;   // "&Přečíst", and the window's opening
inline constexpr int WriteRequest = 2;  // "&Nastavit"

// Opening: the boxes show "?" until the cycle has read the parameters it asks for now.
void Open(Station& station);
// "&Přečíst" and "&Nastavit": the request is left and the three buttons wait for the cycle.
void PressRead(Station& station);
void PressWrite(Station& station);
// The window is gone (closed in any way): its pending request goes with it.
void Closed(Station& station);
// "&Zavřít": this window and the information window close.
void PressClose(Station& station);
// Esc: the data cycle runs again, then both windows close.
void PressEscape(Station& station);
// Keys a box takes: digits, Backspace, "p", "=", ".", "-", "(", ")".
bool KeyAccepted(QChar key);

}  // namespace trv3dwindow
