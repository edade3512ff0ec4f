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
// name that was not found is looked up again when it is next asked for. A device may move to
// another address under its name: a name whose device stopped answering is looked up again
// in the background (LookUpAgain), and so is the name of a device that never answers (a
// display panel, only fed) once its address is old (LookUpWhenOld), since its silence says
// nothing.
class HostAddressCache {
public:
    // A name is looked up again for a silent device at most this often, and for a device
    // that never answers this long after its last lookup.
    static constexpr qint64 LookUpAgainAfterMs = 60 * 1000;

    HostAddressCache();  // with the system's name service
    ~HostAddressCache();
    HostAddressCache(const HostAddressCache&) = delete;
    HostAddressCache& operator=(const HostAddressCache&) = delete;

    // Puts another resolver in place (tests); what was looked up so far is forgotten.
    void SetResolver(std::unique_ptr<HostResolver> resolver);

    // Starts looking the host up unless its address is known or a lookup of it runs. A
    // literal address is known at once. monotonicMs: the station's monotonic clock.
    void Request(const QString& host, qint64 monotonicMs);
    // The device on a host name gave no answer: looks the name up again unless a lookup of it
    // runs or the last one started less than a minute ago (monotonicMs: the station's
    // monotonic clock). The address kept is used until the answer comes, and kept when the
    // name server cannot tell another one.
    void LookUpAgain(const QString& host, qint64 monotonicMs);
    // A request that expects no answer went to the host: looks the name up again, in the
    // background as LookUpAgain does, when its last lookup started a minute ago or earlier.
    void LookUpWhenOld(const QString& host, qint64 monotonicMs);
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
        qint64 lookedUpAtMs = 0;                  // the last lookup's start, any lookup
        std::optional<qint64> lookedUpAgainAtMs;  // the last one's after a silence
    };
    // A name whose address was found; a literal address or a failed name has none to renew.
    bool HasNameAddress(const QString& host, const Entry& entry) const;
    void Start(const QString& host, Entry& entry, qint64 monotonicMs);
    void Found(const QString& host, const QList<QHostAddress>& addresses,
               HostResolver::Failure failure);

    QHash<QString, Entry> entries_;
    std::unique_ptr<HostResolver> resolver_;  // declared last: it goes first, with its answers
};
