/*
 * Keeps the simulated UDP and pseudo-terminal lines under unique names, hands each one the
 * server's SimTime, and gathers every request the lines report into one list, which it re-emits
 * for a request log or a waiting test. addUdpLine and addPtyLine create a line and bind or open
 * it, and adopt it only if that succeeds; otherwise they delete it, leave the reason in lastError_
 * and return nullptr. stop, also run by the destructor, deletes every line.
 */
#include "sim/SimServer.h"

#include "sim/SimRequestLog.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace sim {

SimServer::SimServer(QObject* parent) : QObject(parent) {}

SimServer::SimServer(SimTime time, QObject* parent) : QObject(parent), time_(std::move(time)) {}

SimServer::~SimServer() { stop(); }

bool SimServer::nameFree(const QString& name) {
    if (!line(name)) return true;
    lastError_ = QStringLiteral("a line named \"%1\" exists already").arg(name);
    return false;
}

// Existing lines get the new time here, and lines added later get it in adopt.
void SimServer::setTime(SimTime time) {
    time_ = std::move(time);
    for (SimLine* line : lines_) line->setTime(time_);
}

void SimServer::adopt(SimLine* line) {
    if (time_) line->setTime(time_);
    lines_.push_back(line);
    connect(line, &SimLine::requestArrived, this, [this](const SimRequest& request) {
        requests_.append(request);
        emit requestArrived(request);
    });
}

// The log is parented to the server and listens to the server's signal, so it sees requests from
// every line; when it cannot be opened it is deleted and the reason stays in lastError_.
bool SimServer::logRequestsTo(const QString& path) {
    auto* log = new SimRequestLog(this);
    if (!log->open(path, &lastError_)) {
        delete log;
        return false;
    }
    connect(this, &SimServer::requestArrived, log, &SimRequestLog::write);
    return true;
}

SimUdpLine* SimServer::addUdpLine(const QString& address, quint16 port, const QString& name) {
    // Default names count only bound lines (udp1, udp2, ...), and a default that matches an
    // existing name is refused by nameFree.
    const QString lineName = name.isEmpty() ? QStringLiteral("udp%1").arg(udpCount_ + 1) : name;
    if (!nameFree(lineName)) return nullptr;
    QHostAddress host;
    if (!host.setAddress(address)) {
        lastError_ = QStringLiteral("\"%1\" is not an IP address").arg(address);
        return nullptr;
    }
    auto* udp = new SimUdpLine(lineName, this);
    if (!udp->bind(host, port, &lastError_)) {
        delete udp;
        return nullptr;
    }
    ++udpCount_;
    adopt(udp);
    return udp;
}

SimPtyLine* SimServer::addPtyLine(const QString& stationFolder, int comNumber, bool echo,
                                  const QString& name) {
    const QString lineName = name.isEmpty() ? QStringLiteral("COM%1").arg(comNumber) : name;
    if (!nameFree(lineName)) return nullptr;
    auto* pty = new SimPtyLine(lineName, this);
    if (!pty->open(stationFolder, comNumber, &lastError_)) {
        delete pty;
        return nullptr;
    }
    pty->setEcho(echo);
    adopt(pty);
    return pty;
}

SimLine* SimServer::line(const QString& name) const {
    for (SimLine* line : lines_)
        if (line->name() == name) return line;
    return nullptr;
}

QList<SimLine*> SimServer::lines() const { return QList<SimLine*>(lines_.begin(), lines_.end()); }

void SimServer::stop() {
    for (SimLine* line : lines_) delete line;
    lines_.clear();
}

void SimServer::clearRequests() {
    requests_.clear();
    for (SimLine* line : lines_) line->clearRequests();
}

// Counts requests kept since the last clearRequests; the local loop ends on the count or on the
// timer, whichever comes first.
bool SimServer::waitForRequests(int count, int timeoutMs) {
    if (requests_.size() >= count) return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto arrived = connect(this, &SimServer::requestArrived, &loop, [&] {
        if (requests_.size() >= count) loop.quit();
    });
    timeout.start(timeoutMs);
    loop.exec();
    // The lambda captures the loop and count by reference, so it must be disconnected before they
    // go out of scope.
    disconnect(arrived);
    return requests_.size() >= count;
}

}  // namespace sim
