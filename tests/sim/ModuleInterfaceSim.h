#pragma once
// Simulated module interfaces: QN_ELB8 ("elb8": "D" -> eight big-endian words), QN_ELB2
// ("elb2": "D1"/"D2" -> "D", the input digit, its word) and QN_ELB1 ("elb1": "D1" only),
// and the QN_OJ1 module input ("qn_oj1": "D" and an optional payload -> "D" and the dose
// rate as the two-byte decimal number).
#include "sim/GenericDevice.h"

#include <array>

namespace sim {

class ModuleInterface : public GenericDevice {
public:
    // inputs: 8 (QN_ELB8), 2 (QN_ELB2) or 1 (QN_ELB1)
    ModuleInterface(int address, int inputs);
    int inputs() const { return inputs_; }
    std::array<quint16, 8> readings{300, 0, 0, 0, 0, 0, 0, 65535};

private:
    void addSettings();

protected:
    QList<QByteArray> knownCodes() const override;
    SimAnswer answer(const SimRequest& request) override;

private:
    int inputs_;
};

class ModuleInput : public GenericDevice {
public:
    explicit ModuleInput(int address) : GenericDevice(address, "QN_OJ1 v 1.0") { addSettings(); }
    qint64 doseRate = 4500;
    QByteArray lastPayload;  // what followed "D" in the last request

private:
    void addSettings();

protected:
    QList<QByteArray> knownCodes() const override;
    SimAnswer answer(const SimRequest& request) override;
};

}  // namespace sim
