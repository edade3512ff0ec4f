#pragma once
#include <QDateTime>
#include <QString>
#include <span>

class StationFolder;

// The one-line content of DIDU.AKT that client stations read: the cycle time
// "dd.mm.yyyy hh:nn:ss", the 64 status characters, then "|" and the value
// "0.0000E+00" of every slot 1..64 (787 characters when no value is negative).
namespace currentdata {

// values holds slots 1..64 in order (element 0 is slot 1); missing slots publish 0 and
// a status text of another length is cut or padded with "0" to 64 characters.
QString CurrentDataLine(const QDateTime& cycleTime, const QString& probeStatus,
                        std::span<const double> values);

// Replaces DIDU.AKT in the station folder in one step, so a client reading it at the
// same moment sees the old or the new line, never half of one.
bool WriteCurrentDataFile(const StationFolder& folder, const QString& line,
                          QString* error = nullptr);

}  // namespace currentdata
