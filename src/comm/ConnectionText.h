#pragma once
#include <QString>

// A probe's connection text: "RS485:3", "192.168.1.20:10001", "FILE:/mnt/server", "RANDOM".
namespace comm {

enum class LinkKind { SerialLink, FileLink, SimulatedLink, UdpLink };

// By the first four characters of the link: "RAND", "FILE", "RS48"/"RS23", anything else UDP.
LinkKind LinkKindOf(const QString& link);

struct ConnectionParts {
    QString link;     // RequestLink
    qint16 port = 0;  // RequestPort
};

// Split at the first ":" into link and port; "FILE:..." and "RANDOM" are kept whole with
// port 100. A port that is no 16-bit number gives 0 (which no link accepts).
ConnectionParts SplitConnectionText(const QString& connection);

}  // namespace comm
