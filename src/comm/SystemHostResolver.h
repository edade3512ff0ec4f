#pragma once
#include "comm/HostResolver.h"
#include <QHostInfo>
#include <QObject>
#include <memory>

// The system's name service. Each lookup asks it anew (QHostInfo::fromName on a worker
// thread): QHostInfo::lookupHost would answer from Qt's own cache for a minute after any
// lookup of the name, so a device whose name moved would be looked up again in vain.
class SystemHostResolver final : public HostResolver {
public:
    // The blocking lookup of one name; tests script it, the station asks the system.
    using AskSystem = std::function<QHostInfo(const QString& name)>;

    explicit SystemHostResolver(AskSystem ask = &QHostInfo::fromName);
    ~SystemHostResolver() override;
    SystemHostResolver(const SystemHostResolver&) = delete;
    SystemHostResolver& operator=(const SystemHostResolver&) = delete;

    void Lookup(const QString& name, Done done) override;

private:
    struct Mailbox;
    AskSystem ask_;
    QObject answersTo_;                 // on the station's thread; answers are delivered there
    std::shared_ptr<Mailbox> mailbox_;  // shared with the lookups still running
};
