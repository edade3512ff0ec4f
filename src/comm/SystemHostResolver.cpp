#include "comm/SystemHostResolver.h"
#include <QMutex>
#include <QThreadPool>

// Where a finished lookup posts its answer. The resolver empties it when it goes, so a lookup
// that ends later (a name server can keep one waiting for many seconds) delivers nothing.
struct SystemHostResolver::Mailbox {
    QMutex mutex;
    QObject* receiver = nullptr;
};

namespace {

HostResolver::Failure FailureOf(const QHostInfo& info) {
    if (!info.addresses().isEmpty()) return HostResolver::Failure::None;
    // Qt reports an unknown name (and a name without an address) as HostNotFound; anything
    // else, such as a name server that cannot be reached or does not answer, as UnknownError.
    return info.error() == QHostInfo::UnknownError ? HostResolver::Failure::ServiceUnreachable
                                                   : HostResolver::Failure::NameNotFound;
}

}  // namespace

SystemHostResolver::SystemHostResolver(AskSystem ask)
    : ask_(std::move(ask)), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->receiver = &answersTo_;
}

SystemHostResolver::~SystemHostResolver() {
    QMutexLocker lock(&mailbox_->mutex);
    mailbox_->receiver = nullptr;
    // An answer already posted dies with answersTo_.
}

void SystemHostResolver::Lookup(const QString& name, Done done) {
    QThreadPool::globalInstance()->start(
        [ask = ask_, name, mailbox = mailbox_, done = std::move(done)]() mutable {
            const QHostInfo info = ask(name);
            QMutexLocker lock(&mailbox->mutex);
            if (!mailbox->receiver) return;
            QMetaObject::invokeMethod(
                mailbox->receiver,
                [done = std::move(done), info] { done(info.addresses(), FailureOf(info)); },
                Qt::QueuedConnection);
        });
}
