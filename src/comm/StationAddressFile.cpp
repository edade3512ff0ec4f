/*
 * Keeps LocalAddress and LocalPort in step with the station's address file. LoadOrCreate reads the
 * file's first two lines into them; when the file does not exist, it sets the defaults and writes
 * them through Save, returning Save's result.
 */
#include "comm/StationAddressFile.h"
#include "comm/TransactionState.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <QFileInfo>

namespace stationaddress {

bool LoadOrCreate(Station& station) {
    TransactionState& t = station.comm;
    const QString path = station.folder.File(StationFolder::StationAddress);
    if (!QFileInfo::exists(path)) {
        t.LocalAddress = QString::fromLatin1(DefaultAddress);
        t.LocalPort = DefaultPort;
        return Save(station);
    }
    const auto lines = linefile::Read(path);
    // An unreadable file leaves both values as they were.
    if (!lines) return false;
    t.LocalAddress = lines->value(0);
    // 0 (any free port) is a valid setting; a port outside 0..65535 binds a free one too.
    const auto port = numbers::ToInt32(numbers::LeadingNumber(lines->value(1)));
    t.LocalPort = port && *port >= 0 && *port <= 65535 ? *port : 0;
    return true;
}

bool Save(Station& station) {
    const TransactionState& t = station.comm;
    return linefile::Write(station.folder.File(StationFolder::StationAddress),
                           {t.LocalAddress, numbers::PrintInteger(t.LocalPort)});
}

}  // namespace stationaddress
