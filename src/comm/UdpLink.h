#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>

class QUdpSocket;

// The station's one UDP socket for all network devices. It is bound to the station's own
// address and port and sends to one remote address and port at a time. A datagram counts
// only when it comes from the address the requests go to; anything else is dropped (an
// unchecked sender could otherwise feed any device's values into the station). And it counts
// only while its answer is awaited, from a request until the transaction ends: what a device
// keeps sending while the cycle is paused for hours is read and dropped, never kept.
class UdpLink : public QObject {
    Q_OBJECT
public:
    // onDatagram gets the bytes of every accepted datagram.
    explicit UdpLink(std::function<void(const QByteArray&)> onDatagram, QObject* parent = nullptr);
    ~UdpLink() override;

    int State() const;  // 0 closed, 1 open (bound)

    // Remote address and port (a host name is looked up beforehand, see HostAddressCache);
    // then bind to the local address and port. False with the reason in error when it
    // cannot be done.
    bool SetUp(const QHostAddress& remoteAddress, quint16 remotePort, const QString& localAddress,
               quint16 localPort, QString* error);
    // Sends one datagram to the remote address and awaits its answer from now on; false with
    // the reason on failure.
    bool Send(const QByteArray& datagram, QString* error);
    // Nobody waits any longer: what comes from now on until the next request is dropped.
    void EndAwaiting() { awaiting_ = false; }
    // Drops the datagrams that arrived but were not read yet (late answers to earlier
    // requests): only what comes after a request can be its answer.
    void DiscardPending();
    void Close();

    QHostAddress RemoteAddress() const { return remoteAddress_; }
    quint16 RemotePort() const { return remotePort_; }
    QString LocalIP() const;
    quint16 BoundPort() const;
    int DroppedDatagrams() const { return dropped_; }  // from other addresses than the remote's

private:
    void ReadPending();

    std::function<void(const QByteArray&)> onDatagram_;
    QUdpSocket* socket_ = nullptr;
    QHostAddress remoteAddress_;
    quint16 remotePort_ = 0;
    int dropped_ = 0;
    bool awaiting_ = false;
};
