#include "sim/SimPtyLine.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

SimPtyLine::SimPtyLine(QString name, QObject* parent) : SimLine(std::move(name), parent) {
    staleTimer_.setSingleShot(true);
    connect(&staleTimer_, &QTimer::timeout, this, [this] { dropPartOnceStale(); });
}

SimPtyLine::~SimPtyLine() { close(); }

namespace {
// A serial port's lock file under the terminal's number is stale once the kernel hands the
// number out: it was free, so whoever locked it has closed its terminal (a station that was
// killed, or one between closing its port and removing the lock, with other tests' terminals
// coming and going beside it). Left there, the station under test finds its port locked, by a
// process that may still be alive or whose number another process now has.
void RemoveStaleLock(const QString& slave) {
    QString name = slave.mid(QStringLiteral("/dev/").size());
    name.replace(u'/', u'_');
    ::unlink(QFile::encodeName(QStringLiteral("/var/lock/LCK..") + name).constData());
}
}  // namespace

bool SimPtyLine::open(const QString& stationFolder, int comNumber, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        close();
        return false;
    };
    if (comNumber < 1) return fail(QStringLiteral("COM number %1 is not 1 or more").arg(comNumber));
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    char name[256] = {};
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0)
        return fail(QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    slavePath_ = QString::fromLocal8Bit(name);
    comNumber_ = comNumber;
    RemoveStaleLock(slavePath_);

    const QString link = stationFolder + QStringLiteral("/COM%1").arg(comNumber);
    const QFileInfo existing(link);
    if (existing.isSymLink()) {
        QFile::remove(link);
    } else if (existing.exists()) {
        return fail(QStringLiteral("%1 exists and is not a symlink").arg(link));
    }
    if (::symlink(name, QFile::encodeName(link).constData()) != 0)
        return fail(QStringLiteral("symlink %1: %2").arg(link, QString::fromLocal8Bit(std::strerror(errno))));
    linkPath_ = link;

    notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SimPtyLine::readMaster);
    return true;
}

void SimPtyLine::close() {
    notifier_.reset();
    staleTimer_.stop();
    if (!linkPath_.isEmpty() && QFileInfo(linkPath_).symLinkTarget() == slavePath_)
        QFile::remove(linkPath_);
    linkPath_.clear();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}

QString SimPtyLine::where() const {
    return QStringLiteral("pty %1 %2").arg(linkPath_, slavePath_);
}

void SimPtyLine::readMaster() {
    QByteArray received;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // EAGAIN: all read; EIO cannot happen while the slave is held open here
    }
    if (received.isEmpty()) return;
    receiveStream(received);
    lastBytesAt_ = now();
    if (hasPendingPart())
        staleTimer_.start(staleMs_);
    else
        staleTimer_.stop();
}

// The real timer only wakes the line; the part is stale once the line's clock says so.
void SimPtyLine::dropPartOnceStale() {
    const qint64 left = staleMs_ - (now() - lastBytesAt_);
    if (left > 0)
        staleTimer_.start(int(left));
    else
        dropStalePart();
}

void SimPtyLine::transmit(const QByteArray& bytes, const Peer&, const SimFault*) {
    if (master_ < 0) return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, bytes.size() - done);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The station is not reading and the terminal's buffer is full; wait a little
            // for room, then give up on the rest as a real line would lose it.
            pollfd p{master_, POLLOUT, 0};
            if (::poll(&p, 1, 200) > 0) continue;
        }
        qWarning("zolt-sim: %s: %lld answer bytes not written", qPrintable(linkPath_),
                 static_cast<long long>(bytes.size() - done));
        return;
    }
}

}  // namespace sim
