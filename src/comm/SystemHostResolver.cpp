#include "comm/SystemHostResolver.h"
#include <QHostInfo>

void SystemHostResolver::Lookup(const QString& name, Done done) {
    QHostInfo::lookupHost(name, &answersTo_, [done = std::move(done)](const QHostInfo& info) {
        done(info.addresses(),
             info.error() == QHostInfo::NoError ? QString() : info.errorString());
    });
}
