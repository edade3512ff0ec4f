/*
 * Implements the codes shared by framed devices. Derived models add their own codes to knownCodes
 * and call this answer for any code they do not take themselves.
 */
#include "sim/GenericDevice.h"

#include "sim/SimDeviceRegistry.h"

namespace sim {

GenericDevice::GenericDevice(int address, QByteArray deviceCode)
    : SimDevice(address), deviceCode_(std::move(deviceCode)) {}

QList<QByteArray> GenericDevice::knownCodes() const { return {"C", "AW", "AR", "R"}; }

SimAnswer GenericDevice::answer(const SimRequest& request) {
    if (request.code == "C") return SimAnswer::body("C" + deviceCode_);
    if (request.code == "AR") return SimAnswer::body("A" + QByteArray::number(address()));
    if (request.code == "R") return SimAnswer::body("R");
    if (request.code == "AW") {
        QByteArray body = "AW";
        // A body shorter than three bytes gets a bare "AW" and the address stays the same.
        // Otherwise the third byte, read unsigned, becomes the new address.
        if (request.body.size() >= 3) {
            const int newAddress = static_cast<quint8>(request.body[2]);
            body.append(static_cast<char>(newAddress));
            setAddress(newAddress);
        }
        return SimAnswer::body(body);
    }
    // Any other code gets no answer.
    return SimAnswer::silent();
}

namespace {
const SimModelRegistration genericRegistration(
    "generic", "framed device with the general codes C, AW, AR, R (devicecode=<text>)",
    [](int address, const SimParams& params, QString*) -> std::unique_ptr<SimDevice> {
        return std::make_unique<GenericDevice>(
            address, params.value("devicecode", "SIM-GENERIC v 1.0").toLatin1());
    });
}  // namespace

}  // namespace sim
