#include "comm/UdpLink.h"
#include <QNetworkDatagram>
#include <QUdpSocket>

UdpLink::UdpLink(std::function<void(const QByteArray&)> onDatagram, QObject* parent)
    : QObject(parent), onDatagram_(std::move(onDatagram)) {}

UdpLink::~UdpLink() { Close(); }

int UdpLink::State() const {
    return socket_ && socket_->state() == QAbstractSocket::BoundState ? 1 : 0;
}

bool UdpLink::SetUp(const QHostAddress& remoteAddress, quint16 remotePort,
                    const QString& localAddress, quint16 localPort, QString* error) {
    Close();
    remoteAddress_ = remoteAddress;
    remotePort_ = remotePort;
    if (remoteAddress_.isNull()) {
        if (error) *error = QStringLiteral("no remote address");
        return false;
    }
    QHostAddress local;
    if (!local.setAddress(localAddress)) {
        if (error) *error = QStringLiteral("Neplatná adresa stanice: %1").arg(localAddress);
        return false;
    }
    socket_ = new QUdpSocket(this);
    if (!socket_->bind(local, localPort)) {
        if (error) *error = socket_->errorString();
        Close();
        return false;
    }
    connect(socket_, &QUdpSocket::readyRead, this, &UdpLink::ReadPending);
    return true;
}

bool UdpLink::Send(const QByteArray& datagram, QString* error) {
    if (!socket_ || State() == 0) {
        if (error) *error = QStringLiteral("socket not bound");
        return false;
    }
    if (socket_->writeDatagram(datagram, remoteAddress_, remotePort_) != datagram.size()) {
        if (error) *error = socket_->errorString();
        return false;
    }
    return true;
}

void UdpLink::DiscardPending() {
    while (socket_ && socket_->hasPendingDatagrams()) socket_->receiveDatagram(0);
}

void UdpLink::Close() {
    if (!socket_) return;
    socket_->disconnect(this);
    socket_->close();
    socket_->deleteLater();
    socket_ = nullptr;
}

QString UdpLink::LocalIP() const {
    return socket_ ? socket_->localAddress().toString() : QString();
}

quint16 UdpLink::BoundPort() const { return socket_ ? socket_->localPort() : 0; }

void UdpLink::ReadPending() {
    while (socket_ && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        // The address decides, not the port: a device may answer from another port than the
        // one it listens on.
        const bool fromRemote =
            datagram.senderAddress().isEqual(remoteAddress_, QHostAddress::ConvertV4MappedToIPv4);
        if (!fromRemote) {
            ++dropped_;
            continue;
        }
        if (onDatagram_) onDatagram_(datagram.data());
    }
}
