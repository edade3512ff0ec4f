#pragma once
#include "comm/HostResolver.h"
#include <QObject>

// The system's name service, asked beside the event loop (QHostInfo::lookupHost).
class SystemHostResolver final : public HostResolver {
public:
    void Lookup(const QString& name, Done done) override;

private:
    QObject answersTo_;  // lookups still running when it goes deliver nothing
};
