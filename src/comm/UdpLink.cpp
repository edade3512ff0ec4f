/*
 * Wraps one Qt UDP socket. SetUp binds it locally and fixes the remote peer, Send writes a request
 * and opens the awaiting window, and ReadPending, run on readyRead, passes datagrams from the
 * remote address to the callback only while that window is open. EndAwaiting and Close shut the
 * window. The socket exists only between SetUp and Close, so every other method checks it for null
 * first.
 */
#include "comm/UdpLink.h"
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <cstdio>

namespace {

// The socket's own text is the network library's English: the operator gets a short text of
// the station's, the administrator the library's detail on standard error.
QString SocketFailureText(const QUdpSocket& socket, const QHostAddress& local, quint16 localPort) {
    // Printed before the switch, so the library's detail reaches standard error whichever station
    // text is returned.
    std::fprintf(stderr, "UDP socket failure: %s\n", qPrintable(socket.errorString()));
    switch (socket.error()) {
    case QAbstractSocket::AddressInUseError:
        return QStringLiteral("místní UDP port %1 je obsazen").arg(localPort);
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("k místnímu UDP portu %1 není přístup").arg(localPort);
    case QAbstractSocket::SocketAddressNotAvailableError:
        return QStringLiteral("adresa stanice %1 není na tomto počítači").arg(local.toString());
    case QAbstractSocket::DatagramTooLargeError:
        return QStringLiteral("UDP paket je příliš velký");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("chyba sítě při odesílání UDP");
    default:
        return QStringLiteral("chyba UDP spojení (%1)").arg(int(socket.error()));
    }
}

}  // namespace

UdpLink::UdpLink(std::function<void(const QByteArray&)> onDatagram, QObject* parent)
    : QObject(parent), onDatagram_(std::move(onDatagram)) {}

UdpLink::~UdpLink() { Close(); }

int UdpLink::State() const {
    return socket_ && socket_->state() == QAbstractSocket::BoundState ? 1 : 0;
}

bool UdpLink::SetUp(const QHostAddress& remoteAddress, quint16 remotePort,
                    const QString& localAddress, quint16 localPort, QString* error) {
    // Any earlier socket goes first and awaiting ends, so a repeated SetUp never leaves two
    // sockets bound.
    Close();
    remoteAddress_ = remoteAddress;
    remotePort_ = remotePort;
    if (remoteAddress_.isNull()) {
        if (error) *error = QStringLiteral("chybí adresa zařízení");
        return false;
    }
    QHostAddress local;
    // An empty or unparsable local address fails here, before any socket exists.
    if (!local.setAddress(localAddress)) {
        if (error) *error = QStringLiteral("Neplatná adresa stanice: %1").arg(localAddress);
        return false;
    }
    socket_ = new QUdpSocket(this);
    if (!socket_->bind(local, localPort)) {
        // The text is taken before Close, while the socket still holds the bind error that
        // SocketFailureText reads.
        if (error) *error = SocketFailureText(*socket_, local, localPort);
        Close();
        return false;
    }
    connect(socket_, &QUdpSocket::readyRead, this, &UdpLink::ReadPending);
    return true;
}

bool UdpLink::Send(const QByteArray& datagram, QString* error) {
    if (!socket_ || State() == 0) {
        if (error) *error = QStringLiteral("UDP spojení není otevřeno");
        return false;
    }
    // writeDatagram returns -1 on failure, so only a full write counts; an empty datagram writes 0
    // bytes and succeeds.
    if (socket_->writeDatagram(datagram, remoteAddress_, remotePort_) != datagram.size()) {
        if (error)
            *error = SocketFailureText(*socket_, socket_->localAddress(), socket_->localPort());
        return false;
    }
    // Set only after a successful write, so a failed request awaits no answer.
    awaiting_ = true;
    return true;
}

void UdpLink::DiscardPending() {
    while (socket_ && socket_->hasPendingDatagrams()) socket_->receiveDatagram(0);
}

void UdpLink::Close() {
    awaiting_ = false;
    if (!socket_) return;
    socket_->disconnect(this);
    socket_->close();
    // The socket is only scheduled for deletion. A Close reached from the callback inside
    // ReadPending then ends that loop through the null check, while the socket outlives the
    // readyRead it is delivering.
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
            // Only foreign senders are counted; datagrams from the remote that come while nothing
            // is awaited are read and dropped uncounted.
            ++dropped_;
            continue;
        }
        if (!awaiting_) continue;
        if (onDatagram_) onDatagram_(datagram.data());
    }
}
