#pragma once
// A fault a line puts on a device's answer, on demand. Faults are set per device and per
// code on a line (SimLine::addFault); every fault that matches a request applies, in this
// order: the answer bytes are changed (wrong source byte, bad checksum, short, garbage),
// then delivered (silence, late, split, wrong sender). A one-shot fault is used up by the
// next request it matches, a persistent one stays until cleared.
#include <QByteArray>
#include <QList>
#include <QString>

namespace sim {

struct SimFault {
    enum class Kind {
        Silence,      // no answer
        Late,         // the answer after delayMs
        Split,        // the answer in pieces, delayMs apart
        Short,        // cutBytes left off the end of the answer
        BadChecksum,  // the last byte (the checksum of a frame) off by one
        Garbage,      // garbage bytes instead of, before or after the answer
        WrongSender,  // UDP: sent from another 127.x address/port; serial: as WrongSource
        WrongSource,  // the frame's source byte names another device (checksum kept right)
    };
    enum class Placement { Replace, Before, After };

    Kind kind = Kind::Silence;
    int delayMs = 0;            // Late: delay; Split: gap between pieces
    QList<int> splitAt;         // Split: offsets where a new piece begins; empty: three even pieces
    int cutBytes = 1;           // Short
    QByteArray garbage = QByteArray("\x13\xF7garbage\xFF", 10);  // Garbage (no "@")
    Placement placement = Placement::Replace;  // Garbage
    QString senderAddress;      // WrongSender: 127.x.y.z; empty: the line's address + 1
    quint16 senderPort = 0;     // WrongSender: 0 = a free port
    int sourceAddress = -1;     // WrongSource: -1 = the device's address + 1
    bool once = false;

    static SimFault silence() { return {}; }
    static SimFault late(int ms) {
        SimFault f;
        f.kind = Kind::Late;
        f.delayMs = ms;
        return f;
    }
    static SimFault split(int gapMs, QList<int> at = {}) {
        SimFault f;
        f.kind = Kind::Split;
        f.delayMs = gapMs;
        f.splitAt = std::move(at);
        return f;
    }
    static SimFault shortBy(int bytes = 1) {
        SimFault f;
        f.kind = Kind::Short;
        f.cutBytes = bytes;
        return f;
    }
    static SimFault badChecksum() {
        SimFault f;
        f.kind = Kind::BadChecksum;
        return f;
    }
    static SimFault garbageBytes(QByteArray bytes, Placement where = Placement::Replace) {
        SimFault f;
        f.kind = Kind::Garbage;
        f.garbage = std::move(bytes);
        f.placement = where;
        return f;
    }
    static SimFault wrongSender(QString address = {}, quint16 port = 0) {
        SimFault f;
        f.kind = Kind::WrongSender;
        f.senderAddress = std::move(address);
        f.senderPort = port;
        return f;
    }
    static SimFault wrongSource(int address = -1) {
        SimFault f;
        f.kind = Kind::WrongSource;
        f.sourceAddress = address;
        return f;
    }
    // The same fault, used up by the next request it matches.
    SimFault oneShot() const {
        SimFault f = *this;
        f.once = true;
        return f;
    }
};

}  // namespace sim
