/*
 * Sorts a connection text into a kind of link by its first four characters and splits it into link
 * and port.
 */
#include "comm/ConnectionText.h"
#include "common/Numbers.h"

namespace comm {

LinkKind LinkKindOf(const QString& link) {
    const QStringView head = QStringView(link).left(4);
    if (head == u"RAND") return LinkKind::SimulatedLink;
    if (head == u"FILE") return LinkKind::FileLink;
    if (head == u"RS48" || head == u"RS23") return LinkKind::SerialLink;
    return LinkKind::UdpLink;
}

// For "FILE:/mnt/server" this gives "/mnt/server".
QString FileLinkFolder(const QString& link) { return link.mid(5); }

int PortNumber(QStringView text) {
    const auto port = numbers::ToInt32(numbers::LeadingNumber(text));
    // Both a text with no number and a number too large for a 32-bit int give 0.
    return port && *port <= HighestPort ? *port : 0;
}

ConnectionParts SplitConnectionText(const QString& connection) {
    const LinkKind kind = LinkKindOf(connection);
    if (kind == LinkKind::FileLink || kind == LinkKind::SimulatedLink) return {connection, 100};
    const qsizetype colon = connection.indexOf(u':');
    // With no colon the whole text is the link and the port is 0, so "RS485" gives ("RS485", 0).
    if (colon < 0) return {connection, 0};
    return {connection.left(colon), PortNumber(QStringView(connection).mid(colon + 1))};
}

}  // namespace comm
