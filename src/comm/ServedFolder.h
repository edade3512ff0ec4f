#pragma once
#include "comm/OtherStationFiles.h"
#include <QString>

// Another station's folder as the station's probes and messages name it.
namespace comm {

// The folder a connection "FILE:<folder>" names, without a closing "\" or "/".
QString ServedFolderOf(const QString& connection);

// What a message says after the name of another station's file that was not read: one set of
// words wherever such a file is read. `largest` is the bound the read was given (whole MiB).
// Empty for a file that was read.
QString WhyNotRead(ServedRead result, qint64 largest);

}  // namespace comm
