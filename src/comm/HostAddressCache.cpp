#include "comm/HostAddressCache.h"
#include "comm/SystemHostResolver.h"

HostAddressCache::HostAddressCache() : resolver_(std::make_unique<SystemHostResolver>()) {}

HostAddressCache::~HostAddressCache() = default;

void HostAddressCache::SetResolver(std::unique_ptr<HostResolver> resolver) {
    // The old resolver's lookups die with it and would stay pending for ever.
    resolver_ = std::move(resolver);
    entries_.clear();
}

void HostAddressCache::Request(const QString& host) {
    Entry& entry = entries_[host];
    if (entry.pending || !entry.address.isNull()) return;
    entry.failure.clear();
    if (entry.address.setAddress(host)) return;
    if (host.trimmed().isEmpty()) {
        entry.failure = QStringLiteral("no host name");
        return;
    }
    entry.pending = true;
    resolver_->Lookup(host, [this, host](const QList<QHostAddress>& addresses, const QString& error) {
        Found(host, addresses, error);
    });
}

bool HostAddressCache::Pending(const QString& host) const {
    const auto it = entries_.constFind(host);
    return it != entries_.cend() && it->pending;
}

QHostAddress HostAddressCache::Address(const QString& host) const {
    const auto it = entries_.constFind(host);
    return it != entries_.cend() ? it->address : QHostAddress();
}

QString HostAddressCache::Failure(const QString& host) const {
    const auto it = entries_.constFind(host);
    return it != entries_.cend() ? it->failure : QString();
}

void HostAddressCache::Found(const QString& host, const QList<QHostAddress>& addresses,
                             const QString& error) {
    Entry& entry = entries_[host];
    entry.pending = false;
    // The socket is bound to an IPv4 address of the station: the name's first IPv4 address.
    for (const QHostAddress& a : addresses) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            entry.address = a;
            return;
        }
    }
    if (!addresses.isEmpty()) {
        entry.address = addresses.first();
        return;
    }
    entry.failure = error.isEmpty() ? QStringLiteral("no address") : error;
}
