#pragma once
// A simulated field device: a bus address and the answers it gives.
//
// A model derives from SimDevice and implements answer(). The line calls handle(), which
// first looks at the scripted answers (any model can be scripted per code from a test or a
// zolt-sim script), then at the model. Framed requests reach the device whose
// acceptsDestination() takes the frame's destination byte; unframed requests (the ASCII
// dialects, "N"/"V" of the 16-channel module) reach the first device whose claimUnframed()
// takes the bytes at the start of the line's buffer.
#include "sim/SimRequest.h"
#include "sim/SimSettings.h"

#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <functional>

namespace sim {

class SimDevice {
public:
    explicit SimDevice(int address) : address_(address) {}
    virtual ~SimDevice() = default;
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    int address() const { return address_; }
    // A device may change its address ("AW"); the line looks devices up on every request.
    void setAddress(int address) { address_ = address; }

    // Whether a frame with this destination byte is for this device (normally its address).
    virtual bool acceptsDestination(int destination) const { return destination == address_; }

    // Unframed requests on a line: the number of bytes at the start of `pending` that make
    // one request for this device; 0 when it could be one but is not complete yet; -1 when
    // the bytes are not for this device. The default takes none.
    virtual int claimUnframed(QByteArrayView pending) const;

    // The command code of a request: the longest scripted or known code that begins the
    // body (framed) or the bytes (unframed), else unframedCode()/the first body byte.
    QByteArray codeOf(const SimRequest& request) const;

    // The answer to one request whose `code` is already set: a scripted answer when there is
    // one for the code, else answer().
    SimAnswer handle(const SimRequest& request);

    // Scripted answers per code: each request of the code takes the next one; the last one
    // keeps being given. SimAnswer::silent() in a sequence is a turn without an answer.
    void script(const QByteArray& code, const QList<SimAnswer>& answers);
    void appendScript(const QByteArray& code, const SimAnswer& answer);
    void clearScript(const QByteArray& code);
    void clearScripts();
    bool hasScript(const QByteArray& code) const { return scripts_.contains(code); }

    // The fields a script may change while the device serves (see SimSettings).
    SimSettings& settings() { return settings_; }

    // Something to do when the device takes its turn-th request of a code (counted from 1),
    // before it answers: a script's "turn" line changes what that answer and later ones say.
    void atTurn(const QByteArray& code, int turn, std::function<void()> action);
    // How many requests of a code the device has taken.
    int turnsTaken(const QByteArray& code) const { return turnsTaken_.value(code); }

protected:
    // The codes this model answers (used to tell "AW" from "A" and the like).
    virtual QList<QByteArray> knownCodes() const { return {}; }
    // Code of an unframed request no known code begins: the default is the text up to CR/LF.
    virtual QByteArray unframedCode(const SimRequest& request) const;
    virtual SimAnswer answer(const SimRequest& request) = 0;

private:
    struct Script {
        QList<SimAnswer> answers;
        int next = 0;
    };
    int address_;
    QMap<QByteArray, Script> scripts_;
    SimSettings settings_;
    QMap<QByteArray, int> turnsTaken_;
    QMap<QPair<QByteArray, int>, QList<std::function<void()>>> turnActions_;
};

}  // namespace sim
