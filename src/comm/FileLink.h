#pragma once
#include <QByteArray>
#include <QString>

class Station;

// A probe measured by another station: its value comes from that station's current-data
// file ("DIDU.AKT": the time stamp, 64 status characters, then 64 "|" and value fields).
namespace comm {

// A current-data file is one line of under a kilobyte (two after a shut-down). One far
// larger is something else under the name: it is a failed read, never read whole, as the
// file is read for every served probe in every cycle.
constexpr qint64 LargestCurrentDataFile = 16 * 1024;

// Reads slot `slot` (1..64) of the file into value and status. Also sets RecordValue, the
// radon activity, RemoteStamp (the other station's time of the value) and AnswerBuffer
// ("Ok" or "ERR"), and writes to the monitor. A server that has shut down gives status
// "S"; a line that is short or unreadable, a stamp or value that is no number, or a slot
// outside 1..64 gives status "P"; a slot the server marks "P" gives "P", no value and
// RemoteWithoutReading (the read itself went well: the server has nothing to give). A
// stamp that stood unchanged for over three of the server's periods is shown as stale data
// and is no answer: AnswerBuffer stays empty, value and status are not written, as after a
// device that stayed silent. A file above LargestCurrentDataFile is left unread, and one
// whose folder does not answer within the answer time-out is given up (see
// OtherStationFiles): either gives status "P" as an unreadable one does.
void ReadRemoteValue(Station& station, const QString& path, int slot, float& value,
                     QByteArray& status);

// The file-link step of a transaction: reads the current-data file in the other station's
// folder; the remote slot is the number in the last two characters of the configuration cell
// of the probe being served (CurrentProbe); flow codes also take the value into their reply
// variable. false, and nothing done, when the folder holds no current-data file.
bool ReadRemoteProbe(Station& station, const QString& folder);

}  // namespace comm
