#include "support/PatientWait.h"
#include <QCoreApplication>
#include <QThread>
#include <algorithm>

bool PatientWait::Poll(const std::function<void(int)>& pause) {
    if (!sincePoll_.isValid()) {
        family_.LookNow();
        sincePoll_.start();
    }
    if (pause) pause(pollMs_);
    else QThread::msleep(pollMs_);
    const qint64 sinceMs = sincePoll_.restart();
    if (family_.LookNow().atRest) restedMs_ += int(std::min<qint64>(sinceMs, pollMs_));
    return restedMs_ < restLimitMs_;
}

bool WaitPatiently(const std::function<bool()>& done, int restLimitMs, const std::function<void(int)>& pause,
                   int pollMs) {
    PatientWait wait(restLimitMs, pollMs);
    while (!done())
        if (!wait.Poll(pause)) return done();
    return true;
}

bool WaitForEnd(QProcess& process, int restLimitMs) {
    return WaitPatiently([&] { return process.state() == QProcess::NotRunning; }, restLimitMs,
                         [&](int ms) { process.waitForFinished(ms); });
}

bool WaitForOutput(QProcess& process, QByteArray& out, const std::function<bool()>& done, int restLimitMs) {
    const auto read = [&](int ms) {
        if (process.state() != QProcess::NotRunning) process.waitForReadyRead(ms);
        out += process.readAllStandardOutput();
    };
    read(0);
    WaitPatiently([&] { return done() || process.state() == QProcess::NotRunning; }, restLimitMs, read);
    out += process.readAllStandardOutput();
    return done();
}

bool RunEventsUntil(const std::function<bool()>& done, int restLimitMs) {
    return WaitPatiently(done, restLimitMs, [](int ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
        QThread::msleep(std::max(1, ms / 4));
    });
}
