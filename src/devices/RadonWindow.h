#pragma once

class Station;

// The radon probe window frm_radon: its buttons leave requests for the cycle's radon block,
// which serves them in the probe's turn while the information window is open.
namespace radon {

inline constexpr const char* WindowName = "frm_radon";

// The request codes of the six request buttons.
enum Request {
    ReadParameters = 1,   // CmdPredvolba "Načti parametry"
    WriteParameters = 2,  // Command8 "Zápis parametrů"
    ReadRecords = 3,      // CmdPar "Čtení záznamů"
    ClearRecords = 4,     // Command3 "Nulování záznamů a AKT"
    ReadAkt = 5,          // Command4 "Čtení spektra AKT"
    ReadBuf = 6,          // Command5 "Čtení spektra BUF"
};

// Loading: boxes back to "?", the grid at its design size, a new graph, then "Načti
// parametry".
void OpenWindow(Station& station);
// One of the six request buttons. "Nulování záznamů a AKT" asks its two questions here, so
// that no question waits inside the cycle. "Čtení záznamů" clears the grid at once; a
// spectrum read leaves it until the whole spectrum has come.
void PressRequest(Station& station, int request);
// "Nový graf".
void PressNewGraph(Station& station);
// The hidden second "Zápis parametrů".
void PressHiddenWrite(Station& station);
// "Zavřít": this window and the information window close.
void PressClose(Station& station);
// Esc: the cycle runs again, then as "Zavřít".
void PressEscape(Station& station);
// Every way the window goes (also the close box): its pending request is dropped.
void WindowClosed(Station& station);

// The request the radon block is to serve: frm_radon's, 1 to 6, while the window is open;
// 0 otherwise.
int PendingRequest(const Station& station);
// After serving: no request, the six buttons enabled.
void RequestServed(Station& station);
// Grid1.Clear: every cell empty, rows and columns kept.
void ClearGrid(Station& station);

}  // namespace radon
