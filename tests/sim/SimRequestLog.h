#pragma once
// Every request a simulator's lines receive, one text line each, appended to a file as it
// arrives, so that a test reading the file beside a running zolt-sim sees what the devices
// were sent (clears, feeds, commands) and in which order:
//
//   <line> <address> <code> <bytes>
//
// address -1: no device took it; code in script quotes ("R", "Z\x00\x00"); bytes the framed
// body or the unframed request in hexadecimal, or "-" when empty.
//
// The lines go to the disk from a thread of their own: the simulated devices stand for
// devices on lines of their own, whose next answer never waits for this machine's disk (a
// write on a disk that other programs flood can take seconds).
#include "sim/SimRequest.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sim {

class SimRequestLog : public QObject {
public:
    explicit SimRequestLog(QObject* parent = nullptr) : QObject(parent) {}
    // Writes every line taken before it goes.
    ~SimRequestLog() override;
    // Opens (creates or appends to) the file; false with the reason in *error.
    bool open(const QString& path, QString* error);
    // Takes the request's line for the writer; returns at once.
    void write(const SimRequest& request);

    static QByteArray lineFor(const SimRequest& request);
    static QByteArray quoted(const QByteArray& bytes);

private:
    void writeTaken();

    QFile file_;
    std::mutex lock_;
    std::condition_variable taken_;
    QByteArray pending_;
    bool ending_ = false;
    std::thread writer_;
};

}  // namespace sim
