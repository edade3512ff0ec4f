#pragma once
// A UDP endpoint on a loopback address (any of 127.0.0.0/8), like a device or a module
// interface on the LAN. Each datagram is parsed on its own; answers go back to the sender of
// the request. Nothing is ever sent to an address outside 127.0.0.0/8.
#include "sim/SimLine.h"

#include <QUdpSocket>

namespace sim {

class SimUdpLine : public SimLine {
    Q_OBJECT
public:
    // Use SimServer::addUdpLine, which checks the address and reports a failed bind.
    SimUdpLine(QString name, QObject* parent);
    bool bind(const QHostAddress& address, quint16 port, QString* error);

    Kind kind() const override { return Kind::Udp; }
    QString where() const override;
    QHostAddress address() const { return socket_.localAddress(); }
    quint16 port() const { return socket_.localPort(); }

    static bool isLoopback(const QHostAddress& address);

protected:
    void transmit(const QByteArray& bytes, const Peer& to, const SimFault* wrongSender) override;
    bool canSendFromElsewhere() const override { return true; }

private:
    void readDatagrams();
    void sendFromElsewhere(const QByteArray& bytes, const Peer& to, const SimFault& fault);

    QUdpSocket socket_;
};

}  // namespace sim
