/*
 * Sends one ICMP echo request to an IPv4 address and waits up to WaitMs for its answer while the
 * station's event loop keeps running. IcmpEcho opens its socket on first use, an unprivileged
 * datagram socket if it can and a raw one if not, and each Send drains old packets, builds and
 * sends the request, then matches arriving packets through ReadEchoAnswer and, on a datagram
 * socket, also reads its error queue. SendEcho folds the reply into one signed number,
 * EchoStatusText turns a status into log text, and DottedToAddress turns the address text into the
 * byte order the socket needs.
 */
#include "comm/LanEcho.h"
#include "comm/Wait.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <QSocketNotifier>
#include <QtEndian>
#include <QStringList>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace LAN {

namespace {

constexpr char EchoData[] = "Echo This";
// The payload is these nine characters of EchoData, without its terminating null.
constexpr int EchoDataLength = 9;

// The standard Internet checksum: big-endian 16-bit words are summed, an odd last byte counts as a
// high byte, carries are folded back and the sum is inverted; words 0x0800 and 0x0001 give 0x0801,
// returned as 0xF7FE.
quint16 Checksum(const unsigned char* data, size_t length) {
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) sum += quint32(data[i] << 8 | data[i + 1]);
    if (length % 2) sum += quint32(data[length - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

// The ICMP status of an error message that quotes our request.
qint32 StatusOfError(int type, int code) {
    // An unknown code under destination unreachable counts as host unreachable; 0 means the type
    // is no error this code reports.
    if (type == ICMP_DEST_UNREACH) {
        switch (code) {
        case ICMP_NET_UNREACH: return EchoDestNetUnreachable;
        case ICMP_HOST_UNREACH: return EchoDestHostUnreachable;
        case ICMP_PROT_UNREACH: return EchoDestProtUnreachable;
        case ICMP_PORT_UNREACH: return EchoDestPortUnreachable;
        default: return EchoDestHostUnreachable;
        }
    }
    if (type == ICMP_TIME_EXCEEDED) return EchoTtlExpiredTransit;
    if (type == ICMP_PARAMETERPROB) return EchoParamProblem;
    return 0;
}

}  // namespace

IcmpEcho::IcmpEcho(Station& station) : station_(station) {
    // On a datagram socket the kernel puts its own identifier in the request, so this value
    // matters only on a raw socket.
    identifier_ = quint16(::getpid() & 0xFFFF);
}

IcmpEcho::~IcmpEcho() { Close(); }

bool IcmpEcho::Open() {
    // Set before trying, so a failed open is never retried and Available stays false for this
    // object's life.
    tried_ = true;
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd_ >= 0) {
        raw_ = false;
        // Errors about our requests (unreachable, time exceeded) arrive in the error queue.
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
        return true;
    }
    // Only reached when the datagram socket is refused.
    fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw_ = fd_ >= 0;
    return fd_ >= 0;
}

void IcmpEcho::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool IcmpEcho::Available() {
    if (!tried_) Open();
    return fd_ >= 0;
}

void IcmpEcho::Send(const QString& address, EchoReply& reply) {
    // Starts from EchoTimedOut, the default status in EchoReply.
    reply = EchoReply{};
    if (!Available()) {
        reply.Status = EchoGeneralFailure;
        return;
    }
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    // The number's bytes in memory are the four parts in order.
    destination.sin_addr.s_addr = qToLittleEndian(DottedToAddress(address));
    const quint32 target = destination.sin_addr.s_addr;

    // Nothing left over from an earlier request may count as this one's reply.
    unsigned char buffer[1500];
    while (::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }

    // Wraps from 65535 to 0, so after 65536 requests a sequence number repeats.
    const quint16 sequence = ++sequence_;
    unsigned char packet[8 + EchoDataLength];
    packet[0] = ICMP_ECHO;
    packet[1] = 0;
    // The checksum is computed over the header with its own field zero, then written into it.
    packet[2] = packet[3] = 0;
    packet[4] = quint8(identifier_ >> 8);
    packet[5] = quint8(identifier_);
    packet[6] = quint8(sequence >> 8);
    packet[7] = quint8(sequence);
    std::memcpy(packet + 8, EchoData, EchoDataLength);
    const quint16 sum = Checksum(packet, sizeof packet);
    packet[2] = quint8(sum >> 8);
    packet[3] = quint8(sum);

    // Taken before sendto, so the round-trip time includes the send.
    const qint64 sent = station_.clock.MonotonicMs();
    if (::sendto(fd_, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&destination),
                 sizeof destination) < 0) {
        reply.Status = EchoGeneralFailure;
        return;
    }

    // A datagram socket gets its identifier from the kernel, which also filters the
    // replies by it; a raw socket sees every ICMP packet of the host.
    const bool checkIdentifier = raw_;
    bool done = false;
    // Stops at the first packet that matches; packets that do not match are read and dropped.
    const auto readAll = [&] {
        for (;;) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n <= 0) break;
            const EchoVerdict v =
                ReadEchoAnswer(buffer, size_t(n), raw_, from.sin_addr.s_addr, target,
                               identifier_, sequence, checkIdentifier);
            if (v.matched) {
                reply.Address = from.sin_addr.s_addr;
                reply.Status = v.status;
                done = true;
                return;
            }
        }
        // A raw socket receives ICMP errors as ordinary packets, which ReadEchoAnswer has already
        // judged.
        if (raw_) return;
        // The error queue of the datagram socket: an ICMP error about the request sent.
        char control[512];
        iovec io{buffer, sizeof buffer};
        msghdr message{};
        sockaddr_in from{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // Only one queued error is read per call; any others wait for the next wakeup or predicate
        // check.
        if (::recvmsg(fd_, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) return;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
            sock_extended_err error;
            // Copied out rather than read in place, so the control buffer's alignment does not
            // matter.
            std::memcpy(&error, CMSG_DATA(c), sizeof error);
            if (error.ee_origin != SO_EE_ORIGIN_ICMP) continue;
            const qint32 status = StatusOfError(error.ee_type, error.ee_code);
            // The error must concern the address asked; an error type with no status is passed
            // over.
            if (status == 0 || from.sin_addr.s_addr != target) continue;
            reply.Address = target;
            reply.Status = status;
            done = true;
            return;
        }
    };

    // Both notifiers live only for this Send, so no callback can reach readAll after it returns.
    QSocketNotifier readable(fd_, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, [&] { readAll(); });
    // Errors queued on a datagram socket wake the wait as an exception.
    QSocketNotifier failed(fd_, QSocketNotifier::Exception);
    QObject::connect(&failed, &QSocketNotifier::activated, [&] { readAll(); });
    WaitUntil(station_, WaitMs, [&] {
        // The predicate reads as well, so an answer is found even if no notifier fires.
        if (!done) readAll();
        return done;
    });
    if (!done) {
        reply.Status = EchoTimedOut;
        return;
    }
    // Clamped at 0 so a smaller second clock reading cannot wrap the unsigned time.
    reply.RoundTripTime = quint32(std::max<qint64>(0, station_.clock.MonotonicMs() - sent));
}

EchoVerdict ReadEchoAnswer(const unsigned char* packet, size_t length, bool withIpHeader,
                           quint32 from, quint32 to, quint16 identifier, quint16 sequence,
                           bool checkIdentifier) {
    EchoVerdict v;
    const unsigned char* icmp = packet;
    if (withIpHeader) {
        if (length < 20) return v;
        // The header length is the low nibble in 32-bit words; a first byte of 0x45 gives 20
        // bytes.
        const size_t header = size_t(packet[0] & 0x0F) * 4;
        if (header < 20 || length < header) return v;
        icmp += header;
        length -= header;
    }
    if (length < 8) return v;
    const int type = icmp[0];
    const quint16 id = quint16(icmp[4] << 8 | icmp[5]);
    const quint16 seq = quint16(icmp[6] << 8 | icmp[7]);
    if (type == ICMP_ECHOREPLY) {
        // A reply counts only from the address asked and with this request's sequence.
        if (from != to || seq != sequence) return v;
        if (checkIdentifier && id != identifier) return v;
        v.matched = true;
        v.status = EchoOk;
        return v;
    }
    // icmp[1] is the ICMP code.
    const qint32 status = StatusOfError(type, icmp[1]);
    if (status == 0) return v;
    // The error quotes the IP header of our request and the first 8 bytes of its ICMP part.
    const unsigned char* quoted = icmp + 8;
    const size_t quotedLength = length - 8;
    if (quotedLength < 20) return v;
    const size_t ipHeader = size_t(quoted[0] & 0x0F) * 4;
    // The quoted packet must hold a whole IP header plus the request's first 8 bytes, and its
    // protocol byte must say ICMP.
    if (ipHeader < 20 || quotedLength < ipHeader + 8 || quoted[9] != IPPROTO_ICMP) return v;
    quint32 quotedDestination;
    // Bytes 16 to 19 of the quoted header are its destination, compared in the same memory order
    // as `to`.
    std::memcpy(&quotedDestination, quoted + 16, 4);
    const unsigned char* request = quoted + ipHeader;
    const quint16 qid = quint16(request[4] << 8 | request[5]);
    const quint16 qseq = quint16(request[6] << 8 | request[7]);
    if (request[0] != ICMP_ECHO || quotedDestination != to || qseq != sequence) return v;
    if (checkIdentifier && qid != identifier) return v;
    v.matched = true;
    v.status = status;
    return v;
}

QString NoIcmpSocketText() {
    return QStringLiteral("Ping nelze odeslat: program nemá právo na ICMP socket "
                          "(CAP_NET_RAW nebo net.ipv4.ping_group_range).");
}

qint32 SendEcho(EchoSender& sender, const QString& address, EchoReply& reply) {
    sender.Send(address, reply);
    // An answered echo gives its round-trip time and a failure its negated status, so a timeout
    // gives -11010; a reply in 0 ms gives 0, like EchoOk itself.
    return reply.Status == EchoOk ? qint32(reply.RoundTripTime) : -reply.Status;
}

QString EchoStatusText(qint32 status) {
    static const struct {
        qint32 status;
        const char* message;
    } messages[] = {
        {0, "IP response Ok."},
        {200, "Ping TIMEOUT !"},
        {11001, "ip buf too_small"},
        {11002, "ip dest net unreachable"},
        {11003, "ip dest host unreachable"},
        {11004, "ip dest prot unreachable"},
        {11005, "ip dest port unreachable"},
        {11006, "ip no resources"},
        {11007, "ip bad option"},
        {11008, "ip hw_error"},
        {11009, "ip packet too_big"},
        {11010, "IP neodpovídá (time out)"},
        {11011, "ip bad req"},
        {11012, "ip bad route"},
        {11013, "ip ttl expired transit"},
        {11014, "ip ttl expired reassem"},
        {11015, "ip param_problem"},
        {11016, "ip source quench"},
        {11017, "ip option too_big"},
        {11018, "ip bad destination"},
        {11019, "ip addr deleted"},
        {11020, "ip spec mtu change"},
        {11021, "ip mtu_change"},
        {11022, "ip unload"},
        {11023, "ip addr added"},
        {11050, "ip general failure"},
        {11255, "ip pending"},
    };
    QString message = QStringLiteral("unknown  msg returned");
    for (const auto& m : messages)
        if (m.status == status) message = QString::fromUtf8(m.message);
    // Status 11010 gives "11010   [ IP neodpovídá (time out) ]"; a status not in the table keeps
    // the "unknown" text.
    return QString::number(status) + QStringLiteral("   [ ") + message + QStringLiteral(" ]");
}

quint32 DottedToAddress(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return 0;
    quint32 value = 0;
    for (int i = 3; i >= 0; --i) {
        // The number's last two hexadecimal digits: its value modulo 256 (two's complement
        // for a negative one).
        const qint64 part = qint64(numbers::LeadingNumber(parts[i]));
        value = value << 8 | quint32(quint8(part & 0xFF));
    }
    return value;
}

}  // namespace LAN
