#pragma once
// One request as a simulated line received it, and the answer a device gives to it.
#include <QByteArray>
#include <QHostAddress>
#include <QString>

namespace sim {

struct SimRequest {
    QString line;            // name of the line it came in on
    QByteArray wire;         // the bytes of this one request, as received
    bool framed = false;     // a binary frame ("@" ...) rather than an ASCII/unframed request
    int destination = -1;    // framed: destination byte
    int source = -1;         // framed: source byte (the station sends 0)
    QByteArray body;         // framed: the body; unframed: the same as wire
    bool checksumOk = true;  // framed: whether the checksum matched (devices ignore bad ones)
    int address = -1;        // address of the device that took it; -1 when no device did
    QByteArray code;         // the command code as that device recognised it
    QHostAddress peerAddress;  // UDP: who sent it (the answer goes back there)
    quint16 peerPort = 0;
    qint64 atMs = 0;         // on its line's clock: ms since the line was opened, unless set
};

struct SimAnswer {
    enum class Form {
        Silent,  // no answer at all
        Body,    // an answer body: the line frames it ("@", 0, device address, length, ..., sum)
        Raw,     // bytes sent exactly as given (ASCII dialects, unframed short answers)
    };
    Form form = Form::Silent;
    QByteArray bytes;

    static SimAnswer silent() { return {}; }
    static SimAnswer body(QByteArray b) { return {Form::Body, std::move(b)}; }
    static SimAnswer raw(QByteArray b) { return {Form::Raw, std::move(b)}; }
};

}  // namespace sim
