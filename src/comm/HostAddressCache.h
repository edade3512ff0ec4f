#pragma once
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <memory>

class HostResolver;

// The addresses of the UDP devices that are named by host name: each name is looked up once
// and its address kept, so that several devices on different names do not send the station
// to the name server at every transaction. Lookups run beside the event loop, so a slow name
// server holds up at most the transaction that waits for a new name, never the station. A
// name that was not found is looked up again when it is next asked for.
class HostAddressCache {
public:
    HostAddressCache();  // with the system's name service
    ~HostAddressCache();
    HostAddressCache(const HostAddressCache&) = delete;
    HostAddressCache& operator=(const HostAddressCache&) = delete;

    // Puts another resolver in place (tests); what was looked up so far is forgotten.
    void SetResolver(std::unique_ptr<HostResolver> resolver);

    // Starts looking the host up unless its address is known or a lookup of it runs. A
    // literal address is known at once.
    void Request(const QString& host);
    bool Pending(const QString& host) const;
    // The address found for the host; a null address while none is.
    QHostAddress Address(const QString& host) const;
    // Why the last lookup of the host found no address; empty while it runs or when it did.
    QString Failure(const QString& host) const;

private:
    struct Entry {
        bool pending = false;
        QHostAddress address;
        QString failure;
    };
    void Found(const QString& host, const QList<QHostAddress>& addresses, const QString& error);

    QHash<QString, Entry> entries_;
    std::unique_ptr<HostResolver> resolver_;  // declared last: it goes first, with its answers
};
