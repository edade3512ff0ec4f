#pragma once
#include <QByteArray>
#include <QString>

class Station;

// A probe measured by another station: its value comes from that station's current-data
// file ("DIDU.AKT": the time stamp, 64 status characters, then 64 "|" and value fields).
namespace comm {

// Reads slot `slot` (1..64) of the file into value and status. Also sets RecordValue, the
// radon activity, CycleTime (the other station's cycle time) and AnswerBuffer ("Ok" or
// "ERR"), and writes to the monitor. A server that has shut down gives status "S"; a line
// that is short or unreadable gives status "P". A slot outside 1..64 reads nothing.
void ReadRemoteValue(Station& station, const QString& path, int slot, float& value,
                     QByteArray& status);

// The file-link step of a transaction whose folder holds a current-data file: the remote
// slot is the number in the last two characters of the configuration cell of the probe
// being served (CurrentProbe); flow codes also take the value into their reply variable.
void ReadRemoteProbe(Station& station, const QString& currentDataPath);

}  // namespace comm
