#include "support/UnstarvedTimer.h"
#include <QFile>
#include <sys/syscall.h>
#include <unistd.h>

UnstarvedTimer::UnstarvedTimer()
    : schedstat_(QStringLiteral("/proc/self/task/%1/schedstat").arg(::syscall(SYS_gettid))) {
    waitedAtStartNs_ = WaitedNs();
    started_.start();
}

qint64 UnstarvedTimer::elapsed() const {
    return (started_.nsecsElapsed() - (WaitedNs() - waitedAtStartNs_)) / 1000000;
}

// "ns on a processor, ns waiting for one, time slices": the second figure; 0 where the kernel
// keeps no such figures (the timer is then the real one).
qint64 UnstarvedTimer::WaitedNs() const {
    QFile stat(schedstat_);
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}
