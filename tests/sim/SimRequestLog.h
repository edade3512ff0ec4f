#pragma once
// Every request a simulator's lines receive, one text line each, appended to a file as it
// arrives, so that a test reading the file beside a running zolt-sim sees what the devices
// were sent (clears, feeds, commands) and in which order:
//
//   <line> <address> <code> <bytes>
//
// address -1: no device took it; code in script quotes ("R", "Z\x00\x00"); bytes the framed
// body or the unframed request in hexadecimal, or "-" when empty.
#include "sim/SimRequest.h"

#include <QFile>
#include <QObject>

namespace sim {

class SimRequestLog : public QObject {
public:
    explicit SimRequestLog(QObject* parent = nullptr) : QObject(parent) {}
    // Opens (creates or appends to) the file; false with the reason in *error.
    bool open(const QString& path, QString* error);
    void write(const SimRequest& request);

    static QByteArray lineFor(const SimRequest& request);
    static QByteArray quoted(const QByteArray& bytes);

private:
    QFile file_;
};

}  // namespace sim
