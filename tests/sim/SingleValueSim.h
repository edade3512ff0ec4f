#pragma once
// Simulated single-value probes, each answering "D": the current-input module QN_OMRA
// (model "omra"), the OV_1 current probe ("ov1"), both with a two-byte decimal value word;
// the DAX2 with a status byte and five counters ("dax2"); the XE14 ("xe14").
#include "sim/GenericDevice.h"

#include <array>

namespace sim {

// "D" -> "D" + the value word (exponent in the high four bits, then the 12-bit mantissa).
class ValueWordProbe : public GenericDevice {
public:
    ValueWordProbe(int address, QByteArray deviceCode) : GenericDevice(address, std::move(deviceCode)) {
        addSettings();
    }
    int mantissa = 2575;  // 0x2A0F: 257500
    int exponent = 2;

private:
    void addSettings();

protected:
    QList<QByteArray> knownCodes() const override;
    SimAnswer answer(const SimRequest& request) override;
};

// "D" -> "D", status, then the counters P(GM), P(IK), IMP(GM), IMP(IK), T(DAX2), 4 bytes each.
class Dax2Probe : public GenericDevice {
public:
    explicit Dax2Probe(int address) : GenericDevice(address, "DAX2 v 1.0") { addSettings(); }
    quint8 status = 0x05;
    std::array<quint32, 5> counters{256, 17, 100000, 2000, 3600};

private:
    void addSettings();

protected:
    QList<QByteArray> knownCodes() const override;
    SimAnswer answer(const SimRequest& request) override;
};

// "D" -> "D" and a few data bytes that the station only shows.
class Xe14Probe : public GenericDevice {
public:
    explicit Xe14Probe(int address) : GenericDevice(address, "XE14 v 1.0") {}
    QByteArray data = QByteArray("\x01\x02\x03", 3);

protected:
    QList<QByteArray> knownCodes() const override;
    SimAnswer answer(const SimRequest& request) override;
};

}  // namespace sim
