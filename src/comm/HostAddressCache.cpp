/*
 * Maps each host string to an Entry holding its address, its failure text and its lookup times.
 * Request or a renewal calls Start, which marks the entry pending, stamps the time and asks
 * resolver_. The resolver's callback reaches Found, which clears pending and stores either an
 * address or a failure text. Pending, Address and Failure only read the map.
 */
#include "comm/HostAddressCache.h"
#include "comm/SystemHostResolver.h"

namespace {

// Found turns None into NameNotFound before calling, so None never yields a text here.
QString FailureText(HostResolver::Failure failure) {
    switch (failure) {
    case HostResolver::Failure::None: break;
    case HostResolver::Failure::NameNotFound: return QStringLiteral("název nebyl nalezen");
    case HostResolver::Failure::ServiceUnreachable:
        return QStringLiteral("jmenný server není dostupný");
    }
    return {};
}

}  // namespace

HostAddressCache::HostAddressCache() : resolver_(std::make_unique<SystemHostResolver>()) {}

HostAddressCache::~HostAddressCache() = default;

void HostAddressCache::SetResolver(std::unique_ptr<HostResolver> resolver) {
    // The old resolver's lookups die with it and would stay pending for ever.
    resolver_ = std::move(resolver);
    entries_.clear();
}

void HostAddressCache::Request(const QString& host, qint64 monotonicMs) {
    Entry& entry = entries_[host];
    // A pending lookup or a known address ends the call, so calling this at every transaction
    // costs nothing. A failed name falls through and is looked up again.
    if (entry.pending || !entry.address.isNull()) return;
    entry.failure.clear();
    // setAddress accepts a literal address at once, with no lookup and no pending state.
    if (entry.address.setAddress(host)) return;
    // A blank name fails at once without reaching the resolver.
    if (host.trimmed().isEmpty()) {
        entry.failure = QStringLiteral("chybí název");
        return;
    }
    Start(host, entry, monotonicMs);
}

bool HostAddressCache::HasNameAddress(const QString& host, const Entry& entry) const {
    return !entry.pending && !entry.address.isNull() && QHostAddress(host).isNull();
}

void HostAddressCache::LookUpAgain(const QString& host, qint64 monotonicMs) {
    const auto it = entries_.find(host);
    if (it == entries_.end() || !HasNameAddress(host, *it)) return;
    // For example, silences at 10 000 ms and 50 000 ms start only one lookup, and a third at 70
    // 000 ms starts another.
    if (it->lookedUpAgainAtMs && monotonicMs - *it->lookedUpAgainAtMs < LookUpAgainAfterMs) return;
    it->lookedUpAgainAtMs = monotonicMs;
    Start(host, *it, monotonicMs);
}

void HostAddressCache::LookUpWhenOld(const QString& host, qint64 monotonicMs) {
    const auto it = entries_.find(host);
    if (it == entries_.end() || !HasNameAddress(host, *it)) return;
    // The age counts from the start of any lookup, including ones started after a silence.
    if (monotonicMs - it->lookedUpAtMs < LookUpAgainAfterMs) return;
    Start(host, *it, monotonicMs);
}

void HostAddressCache::Start(const QString& host, Entry& entry, qint64 monotonicMs) {
    entry.pending = true;
    entry.lookedUpAtMs = monotonicMs;
    // The host is captured by value, so Found locates the entry even when the caller's string no
    // longer exists.
    resolver_->Lookup(host, [this, host](const QList<QHostAddress>& addresses,
                                         HostResolver::Failure failure) {
        Found(host, addresses, failure);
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
                             HostResolver::Failure failure) {
    Entry& entry = entries_[host];
    entry.pending = false;
    // The socket is bound to an IPv4 address of the station: the name's first IPv4 address.
    for (const QHostAddress& a : addresses) {
        // An IPv4 address is preferred even when it is not the first one returned.
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            entry.address = a;
            entry.failure.clear();
            return;
        }
    }
    // Without IPv4, the first address of any kind is taken.
    if (!addresses.isEmpty()) {
        entry.address = addresses.first();
        entry.failure.clear();
        return;
    }
    // A name that had an address keeps it: a name server out of reach says nothing about
    // where the device is.
    entry.failure = FailureText(failure == HostResolver::Failure::None
                                    ? HostResolver::Failure::NameNotFound
                                    : failure);
}
