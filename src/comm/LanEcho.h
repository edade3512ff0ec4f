#pragma once
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <memory>

class Station;

// The ICMP echo tools of the network scan.
namespace LAN {

// Status codes of an echo as the answers pane and the communication log show them: the
// numbers the stations' operators and their logs already know.
enum EchoStatus : qint32 {
    EchoOk = 0,
    EchoDestNetUnreachable = 11002,
    EchoDestHostUnreachable = 11003,
    EchoDestProtUnreachable = 11004,
    EchoDestPortUnreachable = 11005,
    EchoTimedOut = 11010,
    EchoTtlExpiredTransit = 11013,
    EchoParamProblem = 11015,
    EchoGeneralFailure = 11050,
};

// What one echo request brought back; the scan reads only the status.
struct EchoReply {
    quint32 Address = 0;        // the address that answered, network byte order
    qint32 Status = EchoTimedOut;
    quint32 RoundTripTime = 0;  // ms
};

// Sends echo requests. The real one speaks ICMP; tests put their own in its place.
class EchoSender {
public:
    virtual ~EchoSender() = default;
    // False when no ICMP socket can be opened: nothing can be sent at all.
    virtual bool Available() = 0;
    // One echo request to the dotted IPv4 address with a 200 ms wait; fills reply.
    virtual void Send(const QString& address, EchoReply& reply) = 0;
};

// ICMP echo over an unprivileged datagram socket where net.ipv4.ping_group_range admits the
// process, else over a raw socket (root or CAP_NET_RAW). The wait runs on the station's
// monotonic clock and keeps events running. Only an echo reply carrying the identifier and
// sequence sent, from the address asked, counts; a raw socket on loopback also sees the
// request itself.
class IcmpEcho final : public EchoSender {
public:
    explicit IcmpEcho(Station& station);
    ~IcmpEcho() override;
    IcmpEcho(const IcmpEcho&) = delete;
    IcmpEcho& operator=(const IcmpEcho&) = delete;

    bool Available() override;
    void Send(const QString& address, EchoReply& reply) override;
    // Which road the socket took, once Available() said yes.
    bool UsesRawSocket() const { return raw_; }

    static constexpr int WaitMs = 200;

private:
    bool Open();
    void Close();

    Station& station_;
    int fd_ = -1;
    bool raw_ = false;
    bool tried_ = false;
    quint16 identifier_ = 0;
    quint16 sequence_ = 0;
};

// What a received ICMP packet says about the echo request (identifier, sequence) sent to
// `to`: an echo reply from `to`, or an error message quoting that request. The packet
// starts with its IP header on a raw socket, with the ICMP message on a datagram socket.
// Addresses in network byte order.
struct EchoVerdict {
    bool matched = false;
    qint32 status = 0;
};
EchoVerdict ReadEchoAnswer(const unsigned char* packet, size_t length, bool withIpHeader,
                           quint32 from, quint32 to, quint16 identifier, quint16 sequence,
                           bool checkIdentifier);

// The message shown once per scan when neither ICMP socket opens.
QString NoIcmpSocketText();

// One echo request; the round-trip time when answered, else minus the status.
qint32 SendEcho(EchoSender& sender, const QString& address, EchoReply& reply);
// "<status>   [ <message> ]".
QString EchoStatusText(qint32 status);
// The address in network byte order (its bytes in memory are the four parts in order);
// 0 for a text without exactly four parts. A part above 255 keeps its value modulo 256.
quint32 DottedToAddress(const QString& text);
inline int HighByteOf(int value) { return (value / 256) & 255; }
inline int LowByteOf(int value) { return value & 255; }

}  // namespace LAN
