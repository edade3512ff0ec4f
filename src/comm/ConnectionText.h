#pragma once
#include <QString>

// A probe's connection text: "RS485:3", "192.168.1.20:10001", "FILE:/mnt/server", "RANDOM".
namespace comm {

enum class LinkKind { SerialLink, FileLink, SimulatedLink, UdpLink };

// By the first four characters of the link: "RAND", "FILE", "RS48"/"RS23", anything else UDP.
LinkKind LinkKindOf(const QString& link);

// The folder of another station that a "FILE:" link names: the text after its first five
// characters, as written.
QString FileLinkFolder(const QString& link);

struct ConnectionParts {
    QString link;     // RequestLink
    int port = 0;     // RequestPort
};

// UDP ports and COM port numbers alike: 1..65535.
inline constexpr int HighestPort = 65535;

// The leading whole number of a port text; 0 when there is none or it is above 65535, so
// that such a probe is reported as having no port instead of being asked at another one.
// A negative number is kept: no link accepts it.
int PortNumber(QStringView text);

// Split at the first ":" into link and port; "FILE:..." and "RANDOM" are kept whole with
// port 100. A port above 65535, or no number, gives 0 (which no link accepts).
ConnectionParts SplitConnectionText(const QString& connection);

}  // namespace comm
