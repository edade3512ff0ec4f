#include "support/PatientWait.h"
#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>

bool PatientWait::Poll(const std::function<void(int)>& pause) {
    if (pause) pause(pollMs_);
    else QThread::msleep(pollMs_);
    return rest_.elapsed() < restLimitMs_;
}

bool WaitPatiently(const std::function<bool()>& done, int restLimitMs, const std::function<void(int)>& pause,
                   int pollMs) {
    if (done()) return true;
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

bool WaitPatientlyOn(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                     const std::function<bool()>& done, int restLimitMs, int lookMs) {
    RestTimer rest(lookMs);
    rest.start();
    while (!changed.wait_for(lock, std::chrono::milliseconds(lookMs), done)) {
        // The look reads the kernel's record of every thread: not under the waiters' lock.
        lock.unlock();
        const bool rested = rest.elapsed() >= restLimitMs;
        lock.lock();
        if (rested) return done();
    }
    return true;
}

bool RunEventsPatiently(const std::function<bool()>& done, int restLimitMs) {
    return WaitPatiently(done, restLimitMs, [](int ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
        QThread::msleep(std::max(1, ms / 4));
    });
}
