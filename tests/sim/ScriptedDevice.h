#pragma once
// A device that answers only what it is scripted to (SimDevice::script and friends), per
// code and in sequence; every other request goes unanswered. Model name "scripted".
//
// It can also take unframed requests: expectUnframed() names the bytes a request begins with
// and how long it is (a fixed length, or up to and including the first CR and an LF right
// after it), and the code under which its answers are scripted.
#include "sim/SimDevice.h"

namespace sim {

class ScriptedDevice : public SimDevice {
public:
    explicit ScriptedDevice(int address) : SimDevice(address) {}

    // length > 0: the request is that many bytes; length 0: it ends with the first CR
    // (an LF right behind the CR belongs to it). The request's code is `prefix`.
    void expectUnframed(const QByteArray& prefix, int length = 0);

    int claimUnframed(QByteArrayView pending) const override;

protected:
    QByteArray unframedCode(const SimRequest& request) const override;
    SimAnswer answer(const SimRequest&) override { return SimAnswer::silent(); }

private:
    struct UnframedShape {
        QByteArray prefix;
        int length = 0;
    };
    QList<UnframedShape> unframed_;
};

}  // namespace sim
