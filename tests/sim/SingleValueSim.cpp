/*
 * Answers "D" for three probe kinds built on GenericDevice. Each answer override builds the "D"
 * body from its public fields and passes every other code to GenericDevice, and each knownCodes
 * adds "D". Namespace-scope registrations tie the model names omra, ov1, dax2 and xe14 to
 * factories that build a probe for an address. addSettings exposes the value fields to script
 * lines.
 */
#include "sim/SingleValueSim.h"

#include "sim/SimDeviceRegistry.h"
#include "sim/SimFrame.h"

namespace sim {

QList<QByteArray> ValueWordProbe::knownCodes() const { return GenericDevice::knownCodes() << "D"; }

SimAnswer ValueWordProbe::answer(const SimRequest& request) {
    // DecimalFloat16Word packs mantissa and exponent into the two-byte value word.
    if (request.code == "D") return SimAnswer::body("D" + DecimalFloat16Word(mantissa, exponent));
    return GenericDevice::answer(request);
}

QList<QByteArray> Dax2Probe::knownCodes() const { return GenericDevice::knownCodes() << "D"; }

SimAnswer Dax2Probe::answer(const SimRequest& request) {
    if (request.code != "D") return GenericDevice::answer(request);
    QByteArray body = "D";
    // The status goes in as one byte, then each counter as four big-endian bytes, so the five
    // counters give a body of 1 + 1 + 20 = 22 bytes.
    body += char(status);
    for (quint32 c : counters) body += BigEndian32(c);
    return SimAnswer::body(body);
}

QList<QByteArray> Xe14Probe::knownCodes() const { return GenericDevice::knownCodes() << "D"; }

SimAnswer Xe14Probe::answer(const SimRequest& request) {
    if (request.code == "D") return SimAnswer::body("D" + data);
    return GenericDevice::answer(request);
}

namespace {

std::unique_ptr<SimDevice> MakeValueWord(int address, const SimParams& params, const char* code) {
    auto probe = std::make_unique<ValueWordProbe>(address, code);
    // A missing parameter keeps the default by feeding its own text back. Text that toInt rejects
    // gives 0, and no range is checked here.
    probe->mantissa = params.value("mantissa", QString::number(probe->mantissa)).toInt();
    probe->exponent = params.value("exponent", QString::number(probe->exponent)).toInt();
    return probe;
}

const SimModelRegistration omra(
    "omra", "QN_OMRA current-input module (D; mantissa=<0..4095> exponent=<0..15>)",
    [](int address, const SimParams& params, QString*) { return MakeValueWord(address, params, "QN_OMRA v 1.0"); });
const SimModelRegistration ov1(
    "ov1", "OV_1 current probe (D; mantissa=<0..4095> exponent=<0..15>)",
    [](int address, const SimParams& params, QString*) { return MakeValueWord(address, params, "OV_1 v 1.0"); });
const SimModelRegistration dax2(
    "dax2", "DAX2 probe (D: status and five counters)",
    [](int address, const SimParams&, QString*) -> std::unique_ptr<SimDevice> {
        // The dax2 and xe14 factories ignore the parameters; tests change those fields directly or
        // through settings.
        return std::make_unique<Dax2Probe>(address);
    });
const SimModelRegistration xe14(
    "xe14", "XE14 probe (D)",
    [](int address, const SimParams&, QString*) -> std::unique_ptr<SimDevice> {
        return std::make_unique<Xe14Probe>(address);
    });

}  // namespace

void ValueWordProbe::addSettings() {
    settings().add("mantissa", &mantissa);
    settings().add("exponent", &exponent);
}

void Dax2Probe::addSettings() {
    settings().add("status", &status);
    // Keys counter1 through counter5 are 1-based and point into the array in order.
    for (int k = 1; k <= int(counters.size()); ++k) settings().add(QStringLiteral("counter%1").arg(k), &counters[k - 1]);
}

}  // namespace sim
