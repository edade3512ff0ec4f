#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

class Station;

// A device that answered the identification request during a bus scan.
struct BusScanFinding {
    int Address = 0;
    QByteArray DeviceCode;
};

// Asks every bus address from `first` to `last` on one line for its identification ("C",
// status text "Kod modulu."), one address after the other, showing each answer or time-out
// in the communication monitor, whose panes it clears first. The bus-address window scans
// "RS485" with its COM port; a UDP link ("127.0.0.5" and a port) is scanned the same way.
// Sets RequestLink, RequestPort and RunState 1 at the start; stops after the transaction
// during which RunState became 6 (the window's close button). CurrentProbe is left at the
// last address asked plus one, or at the address the scan stopped at.
// Returns the devices that answered, in address order.
QList<BusScanFinding> RunBusScan(Station& station, const QString& link, int port, int first,
                                 int last);
