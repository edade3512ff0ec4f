#include "support/PacedClock.h"
#include <QDir>
#include <QFile>
#include <map>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Processes started since are found within this time.
constexpr qint64 FamilyLookUpMs = 200;

// The fields of a /proc stat line after "pid (name) ": the name may hold spaces and
// parentheses, the fields follow the last one. Empty when the task has ended.
QList<QByteArray> StatFields(const QString& statFile) {
    QFile stat(statFile);
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return {};
    return line.mid(close + 2).split(' ');
}

// A thread is at work while it runs or waits for a processor ('R'). One in the kernel where no
// signal reaches it ('D') may be held by a share that hangs (behind another thread's request
// to it), and counts as asleep.
bool AtWork(const QString& statFile) {
    const QList<QByteArray> fields = StatFields(statFile);
    return !fields.isEmpty() && fields[0] == "R";
}

// This process and every process below it, from each process's parent.
QStringList Family() {
    std::multimap<QString, QString> children;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit()) continue;
        const QList<QByteArray> fields = StatFields(QStringLiteral("/proc/%1/stat").arg(pid));
        if (fields.size() > 1) children.emplace(QString::fromLatin1(fields[1]), pid);
    }
    QStringList family{QString::number(::getpid())};
    for (qsizetype i = 0; i < family.size(); ++i) {
        const auto [from, to] = children.equal_range(family[i]);
        for (auto it = from; it != to; ++it) family << it->second;
    }
    return family;
}

bool AnyAtWork(const QStringList& family, const QString& except) {
    for (const QString& pid : family) {
        const QString tasks = QStringLiteral("/proc/%1/task/").arg(pid);
        for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (tid != except && AtWork(tasks + tid + QStringLiteral("/stat"))) return true;
    }
    return false;
}

}  // namespace

PacedClock::PacedClock(ManualClock& clock, qint64 stepMs, int everyMs) : clock_(clock), stepMs_(stepMs) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
    timer_.start(everyMs);
}

bool PacedClock::OthersAtRest() {
    if (!familyAge_.isValid() || familyAge_.elapsed() > FamilyLookUpMs) {
        family_ = Family();
        familyAge_.start();
    }
    return !AnyAtWork(family_, QString::number(::syscall(SYS_gettid)));
}

void PacedClock::Step() {
    if (OthersAtRest()) clock_.Advance(stepMs_);
}
