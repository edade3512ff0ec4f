#pragma once
#include <QHostAddress>
#include <QList>
#include <QString>
#include <functional>

// Looks host names up without holding the station's one thread: the answer comes later,
// from the event loop. The station uses SystemHostResolver; tests put their own in its place.
class HostResolver {
public:
    // Why a lookup found no address. The station says it in its own words, whatever language
    // the system's resolver speaks.
    enum class Failure {
        None,
        NameNotFound,        // the name service answered: no such name, or no address for it
        ServiceUnreachable,  // the name service could not be asked or gave no answer
    };
    // The addresses found for the name, or none and the reason.
    using Done = std::function<void(const QList<QHostAddress>& addresses, Failure failure)>;

    virtual ~HostResolver() = default;
    // Starts looking the name up, asking the name service itself (no answer kept from an
    // earlier lookup). `done` runs later from the event loop, never inside Lookup, and never
    // once the resolver is gone.
    virtual void Lookup(const QString& name, Done done) = 0;
};
