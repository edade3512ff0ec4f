/*
 * Builds the simulated module interfaces and the module input, answers their data codes itself and
 * passes every other request to GenericDevice. A ModuleInterface picks the codes it knows, and how
 * it answers them, from its input count. Four model names are registered, and the readings and
 * dose rate are also exposed as settings.
 */
#include "sim/ModuleInterfaceSim.h"

#include "sim/SimDeviceRegistry.h"
#include "sim/SimFrame.h"

namespace sim {

// The device code carries the input count, so two inputs give "QN_ELB2 v 1.0".
ModuleInterface::ModuleInterface(int address, int inputs)
    : GenericDevice(address, "QN_ELB" + QByteArray::number(inputs) + " v 1.0"), inputs_(inputs) {
    addSettings();
}

QList<QByteArray> ModuleInterface::knownCodes() const {
    // Any input count other than 8 or 2 is given "D1" only.
    if (inputs_ == 8) return GenericDevice::knownCodes() << "D";
    if (inputs_ == 2) return GenericDevice::knownCodes() << "D1" << "D2";
    return GenericDevice::knownCodes() << "D1";
}

SimAnswer ModuleInterface::answer(const SimRequest& request) {
    const QByteArray& code = request.code;
    if (inputs_ == 8 && code == "D") {
        QByteArray body = "D";
        for (quint16 r : readings) body += BigEndian16(r);
        return SimAnswer::body(body);
    }
    // The input digit must not exceed the input count, so "D2" on a one-input interface falls
    // through to the general answer; "D2" reads readings[1].
    if ((code == "D1" || code == "D2") && code[1] - '0' <= inputs_)
        return SimAnswer::body(code + BigEndian16(readings[code[1] - '1']));
    return GenericDevice::answer(request);
}

QList<QByteArray> ModuleInput::knownCodes() const { return GenericDevice::knownCodes() << "D"; }

SimAnswer ModuleInput::answer(const SimRequest& request) {
    if (request.code != "D") return GenericDevice::answer(request);
    lastPayload = request.body.mid(1);
    const auto word = EncodeDecimalFloat16(doseRate);
    // When EncodeDecimalFloat16 gives no word, the input stays silent instead of answering.
    return word ? SimAnswer::body("D" + *word) : SimAnswer::silent();
}

namespace {

// One factory is instantiated for each input count.
template <int Inputs>
std::unique_ptr<SimDevice> MakeInterface(int address, const SimParams&, QString*) {
    return std::make_unique<ModuleInterface>(address, Inputs);
}

const SimModelRegistration elb8("elb8", "QN_ELB8 module interface (D: eight inputs)", MakeInterface<8>);
const SimModelRegistration elb2("elb2", "QN_ELB2 module interface (D1, D2)", MakeInterface<2>);
const SimModelRegistration elb1("elb1", "QN_ELB1 module interface (D1)", MakeInterface<1>);
const SimModelRegistration oj1(
    "qn_oj1", "QN_OJ1 module input (D [payload]: dose rate)",
    [](int address, const SimParams&, QString*) -> std::unique_ptr<SimDevice> {
        return std::make_unique<ModuleInput>(address);
    });

}  // namespace

void ModuleInterface::addSettings() {
    // All eight readings become settings "reading1" to "reading8", whatever the input count.
    for (int k = 1; k <= int(readings.size()); ++k) settings().add(QStringLiteral("reading%1").arg(k), &readings[k - 1]);
}

void ModuleInput::addSettings() { settings().add("doserate", &doseRate); }

}  // namespace sim
