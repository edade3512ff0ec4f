/*
 * A simulated line that binds one UDP socket on a 127.x.x.x address and hands each datagram from a
 * loopback sender to SimLine's receiveDatagram, with the sender as the peer to answer. transmit
 * drops any destination outside the loopback or with port 0. A wrong-sender fault sends the answer
 * instead from a short-lived second socket bound to another loopback address.
 */
#include "sim/SimUdpLine.h"

#include <QNetworkDatagram>

namespace sim {

// Arrivals are read through readyRead, so they are handled only while the owning thread's event
// loop turns.
SimUdpLine::SimUdpLine(QString name, QObject* parent) : SimLine(std::move(name), parent) {
    connect(&socket_, &QUdpSocket::readyRead, this, &SimUdpLine::readDatagrams);
}

bool SimUdpLine::isLoopback(const QHostAddress& address) {
    bool ok = false;
    const quint32 ip = address.toIPv4Address(&ok);
    // Only a top octet of 127 passes; an address with no IPv4 form fails through ok.
    return ok && (ip >> 24) == 127;
}

bool SimUdpLine::bind(const QHostAddress& address, quint16 port, QString* error) {
    if (!isLoopback(address)) {
        if (error) *error = QStringLiteral("%1 is not a loopback address (127.0.0.0/8)").arg(address.toString());
        return false;
    }
    if (!socket_.bind(address, port)) {
        if (error)
            *error = QStringLiteral("cannot bind %1:%2: %3")
                         .arg(address.toString())
                         .arg(port)
                         .arg(socket_.errorString());
        return false;
    }
    return true;
}

QString SimUdpLine::where() const {
    return QStringLiteral("udp %1 %2").arg(address().toString()).arg(port());
}

void SimUdpLine::readDatagrams() {
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_.receiveDatagram();
        // Only the loopback can reach this socket; the check keeps answers there regardless.
        if (!isLoopback(datagram.senderAddress())) continue;
        const quint16 senderPort = static_cast<quint16>(datagram.senderPort());
        receiveDatagram(datagram.data(), Peer{QHostAddress(datagram.senderAddress().toIPv4Address()), senderPort});
    }
}

void SimUdpLine::transmit(const QByteArray& bytes, const Peer& to, const SimFault* wrongSender) {
    // Port 0 cannot be sent to, and non-loopback destinations are never written to.
    if (!isLoopback(to.address) || to.port == 0) return;
    if (wrongSender) {
        sendFromElsewhere(bytes, to, *wrongSender);
        return;
    }
    socket_.writeDatagram(bytes, to.address, to.port);
}

void SimUdpLine::sendFromElsewhere(const QByteArray& bytes, const Peer& to, const SimFault& fault) {
    QHostAddress from(fault.senderAddress);
    if (fault.senderAddress.isEmpty()) {
        const quint32 own = address().toIPv4Address();
        const quint32 last = own & 0xFF;
        from = QHostAddress((own & 0xFFFFFF00u) | (last >= 254 ? 1 : last + 1));
    }
    if (!isLoopback(from)) {
        qWarning("zolt-sim: wrong-sender address %s is not a loopback address; answer dropped",
                 qPrintable(fault.senderAddress));
        return;
    }
    // The socket is closed when the function returns, so it lives only for this one datagram. A
    // senderPort of 0 lets the system pick the port.
    QUdpSocket other;
    if (!other.bind(from, fault.senderPort)) {
        qWarning("zolt-sim: cannot bind wrong sender %s:%u: %s", qPrintable(from.toString()),
                 fault.senderPort, qPrintable(other.errorString()));
        return;
    }
    other.writeDatagram(bytes, to.address, to.port);
}

}  // namespace sim
