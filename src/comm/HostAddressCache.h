#pragma once
#include "comm/HostResolver.h"
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <memory>
#include <optional>

// The addresses of the UDP devices that are named by host name: each name is looked up once
// and its address kept, so that several devices on different names do not send the station
// to the name server at every transaction. Lookups run beside the event loop, so a slow name
// server holds up at most the transaction that waits for a new name, never the station. A
// name that was not found is looked up again when it is next asked for; a name whose device
// stopped answering is looked up again in the background (LookUpAgain), since the device may
// have moved to another address.
class HostAddressCache {
public:
    // A name is looked up again for a silent device at most this often.
    static constexpr qint64 LookUpAgainAfterMs = 60 * 1000;

    HostAddressCache();  // with the system's name service
    ~HostAddressCache();
    HostAddressCache(const HostAddressCache&) = delete;
    HostAddressCache& operator=(const HostAddressCache&) = delete;

    // Puts another resolver in place (tests); what was looked up so far is forgotten.
    void SetResolver(std::unique_ptr<HostResolver> resolver);

    // Starts looking the host up unless its address is known or a lookup of it runs. A
    // literal address is known at once.
    void Request(const QString& host);
    // The device on a host name gave no answer: looks the name up again unless a lookup of it
    // runs or the last one started less than a minute ago (monotonicMs: the station's
    // monotonic clock). The address kept is used until the answer comes, and kept when the
    // name server cannot tell another one.
    void LookUpAgain(const QString& host, qint64 monotonicMs);
    bool Pending(const QString& host) const;
    // The address found for the host; a null address while none is.
    QHostAddress Address(const QString& host) const;
    // Why the last lookup of the host found no address, in the station's words; empty while
    // it runs or when it did.
    QString Failure(const QString& host) const;

private:
    struct Entry {
        bool pending = false;
        QHostAddress address;
        QString failure;
        std::optional<qint64> lookedUpAgainAtMs;
    };
    void Start(const QString& host, Entry& entry);
    void Found(const QString& host, const QList<QHostAddress>& addresses,
               HostResolver::Failure failure);

    QHash<QString, Entry> entries_;
    std::unique_ptr<HostResolver> resolver_;  // declared last: it goes first, with its answers
};
