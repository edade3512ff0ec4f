#pragma once
#include <QHostAddress>
#include <QList>
#include <QString>
#include <functional>

// Looks host names up without holding the station's one thread: the answer comes later,
// from the event loop. The station uses SystemHostResolver; tests put their own in its place.
class HostResolver {
public:
    // The addresses found for the name, or none and the reason.
    using Done = std::function<void(const QList<QHostAddress>& addresses, const QString& error)>;

    virtual ~HostResolver() = default;
    // Starts looking the name up. `done` runs later from the event loop, never inside
    // Lookup, and never once the resolver is gone.
    virtual void Lookup(const QString& name, Done done) = 0;
};
