/*
 * Simulates the TEZA-10 sampler on unframed ASCII lines. claimUnframed decides how many pending
 * bytes form a request, unframedCode takes the code from those bytes, and answer builds the
 * hexadecimal reply from the public fields; "SA" changes the address that later requests must
 * carry.
 */
#include "sim/SamplerSim.h"

#include "sim/SimDeviceRegistry.h"

namespace sim {

namespace {

QByteArray Hex(quint32 value, int digits) {
    // Padded with zeros on the left and cut to its last digits, so Hex(250, 4) is "00FA" and
    // Hex(0x1FF, 2) is "FF".
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0').right(digits);
}

}  // namespace

// Only the low byte counts: address 300 (0x12C) gives "2C".
QByteArray SamplerHexDigits(int value) { return Hex(quint32(value) & 0xFF, 2); }

int TezaSampler::claimUnframed(QByteArrayView pending) const {
    if (pending.isEmpty() || pending[0] != '#') return -1;
    const qsizetype end = pending.indexOf('\r');
    // With no CR yet it waits for more while fewer than 16 bytes are pending, and gives up after
    // that.
    if (end < 0) return pending.size() < 16 ? 0 : -1;
    const QByteArrayView line = pending.first(end + 1);
    if (line == QByteArrayView("#GA\r")) return int(line.size());
    // Other lines need at least "#hhXX" CR and this sampler's own address as hh.
    if (line.size() < 6 || line.sliced(1, 2) != QByteArrayView(SamplerHexDigits(address())))
        return -1;
    return int(line.size());
}

QByteArray TezaSampler::unframedCode(const SimRequest& request) const {
    const QByteArray& wire = request.wire;
    if (wire.startsWith("#GA")) return "GA";
    // The code is the two characters after "#hh".
    return wire.mid(3, 2);
}

SimAnswer TezaSampler::answer(const SimRequest& request) {
    const QByteArray& code = request.code;
    const QByteArray hh = SamplerHexDigits(address());
    if (code == "GA") return SimAnswer::raw("!GA" + hh + "\r");
    if (code == "SA") {
        const QByteArray nn = request.wire.mid(5, 2);
        bool ok = false;
        // Non-hexadecimal digits leave the address unchanged and get no answer; otherwise the new
        // address is set and nn is echoed as received.
        const int next = nn.toInt(&ok, 16);
        if (!ok) return SimAnswer::silent();
        setAddress(next);
        return SimAnswer::raw("!SA" + nn + "\r");
    }
    if (code == "GS")
        return SimAnswer::raw("!" + hh + "GS" + QByteArray::number(state % 10) +
                              Hex(volumeLitres, 8) + Hex(seconds, 8) + Hex(flowTenths, 4) + "\r");
    if (code == "MR" || code == "MS") {
        running = code == "MR";
        return SimAnswer::raw("!" + hh + code + "\r");
    }
    return SimAnswer::silent();
}

namespace {

const SimModelRegistration teza10(
    "teza10", "TEZA-10 air sampler, ASCII dialect \"#hh..\" CR (GA, SA, GS, MR, MS)",
    [](int address, const SimParams&, QString*) -> std::unique_ptr<SimDevice> {
        return std::make_unique<TezaSampler>(address);
    });

}  // namespace

void TezaSampler::addSettings() {
    settings().add("state", &state);
    settings().add("volume", &volumeLitres);
    settings().add("seconds", &seconds);
    settings().add("flow", &flowTenths);
    settings().add("running", &running);
}

}  // namespace sim
