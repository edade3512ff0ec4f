#pragma once
// Simulated air sampler TEZA-10 (model "teza10"), unframed ASCII lines:
//   "#GA" CR            -> "!GA" hh CR            (any sampler answers its address)
//   "#" hh "SA" nn CR   -> "!SA" nn CR            (moves to address nn)
//   "#" hh "GS" CR      -> "!" hh "GS" s vvvvvvvv tttttttt ffff CR   (27 bytes)
//   "#" hh "MR" CR      -> "!" hh "MR" CR          (starts sampling)
//   "#" hh "MS" CR      -> "!" hh "MS" CR          (stops it)
// hh, nn: the address as two upper-case hexadecimal digits; s the state digit; v the volume
// in litres, t the sampling time in seconds, f the flow in tenths of m3/h, all hexadecimal.
// Codes for scripted answers: "GA", "SA", "GS", "MR", "MS".
#include "sim/SimDevice.h"

namespace sim {

class TezaSampler : public SimDevice {
public:
    explicit TezaSampler(int address) : SimDevice(address) { addSettings(); }

    quint8 state = 5;
    quint32 volumeLitres = 1000;
    quint32 seconds = 300;
    quint16 flowTenths = 250;
    bool running = false;

    int claimUnframed(QByteArrayView pending) const override;

private:
    void addSettings();

protected:
    QByteArray unframedCode(const SimRequest& request) const override;
    SimAnswer answer(const SimRequest& request) override;
};

// Two upper-case hexadecimal digits of the address's low byte.
QByteArray SamplerHexDigits(int value);

}  // namespace sim
