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
// ("Ok" or "ERR"), and writes to the monitor. Only a reading the server made in its latest
// period is taken; every other answer leaves value alone, RecordValue 0, AnswerBuffer "ERR"
// and RemoteWithoutReading set, with the status saying why: "S" for a server that has shut
// down; "P" for a line that is short or unreadable, a stamp or value that is no number, a
// slot outside 1..64, and a server not known to publish (ServerFreshness: its stamp not yet
// seen to move since this station first read it, or standing past the stale limit, said once
// as stale data naming its folder); the server's own code for a slot it marks without a
// reading ("0", "S", "P"), with its stamp. A file above LargestCurrentDataFile is left
// unread, and one whose folder does not answer within the answer time-out is given up (see
// OtherStationFiles): either gives status "P" as an unreadable one does.
void ReadRemoteValue(Station& station, const QString& path, int slot, float& value,
                     QByteArray& status);

// The file-link step of a transaction: reads the current-data file in the other station's
// folder; the remote slot is the number in the last two characters of the configuration cell
// of the probe being served (CurrentProbe); flow codes also take the value into their reply
// variable. A folder without the file, or one that cannot be looked into, gives status "P"
// and no value at once, as any read without a reading does, and is said once (" NOT exist !",
// or that it cannot be read) as it turns so.
void ReadRemoteProbe(Station& station, const QString& folder);

}  // namespace comm
