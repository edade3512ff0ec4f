#pragma once
// A framed device that knows only the codes every framed device understands:
//   "C"  -> body "C" + the device code text (type and firmware, e.g. "SIM v 1.7")
//   "AW" + one byte -> body "AW" + the new address byte; the device then listens on the new
//          address (the answer still comes from the old one, which the station waits for)
//   "AR" -> body "A" + the address in decimal digits ("A5")
//   "R"  -> body "R"
// Model name "generic"; setting devicecode=<text>. Family models may derive from it to keep
// these codes.
#include "sim/SimDevice.h"

namespace sim {

class GenericDevice : public SimDevice {
public:
    explicit GenericDevice(int address, QByteArray deviceCode = "SIM-GENERIC v 1.0");

    QByteArray deviceCode() const { return deviceCode_; }
    void setDeviceCode(const QByteArray& code) { deviceCode_ = code; }

protected:
    QList<QByteArray> knownCodes() const override;
    SimAnswer answer(const SimRequest& request) override;

private:
    QByteArray deviceCode_;
};

}  // namespace sim
