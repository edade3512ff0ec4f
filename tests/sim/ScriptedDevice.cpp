/*
 * Lets a test script the answers of a device per code. The shapes that expectUnframed adds decide
 * both how many pending bytes claimUnframed takes and which code unframedCode gives the request;
 * framed requests and unframed ones that match no shape use the base class's code, and answer
 * stays silent, so only scripted answers are ever sent.
 */
#include "sim/ScriptedDevice.h"

#include "sim/SimDeviceRegistry.h"

namespace sim {

void ScriptedDevice::expectUnframed(const QByteArray& prefix, int length) {
    unframed_.append(UnframedShape{prefix, length});
}

// Result: -1 when no shape can match, 0 when one could once more bytes arrive, otherwise the byte
// count of the first complete shape in the order added.
int ScriptedDevice::claimUnframed(QByteArrayView pending) const {
    bool couldBe = false;
    for (const UnframedShape& shape : unframed_) {
        const qsizetype common = std::min(pending.size(), shape.prefix.size());
        // Only the bytes both have are compared, so a pending "A" still counts as a possible start
        // of the prefix "AB".
        if (pending.first(common) != QByteArrayView(shape.prefix).first(common)) continue;
        if (pending.size() < shape.prefix.size()) {
            couldBe = true;
            continue;
        }
        if (shape.length > 0) {
            // The length counts from the first byte, prefix included: prefix "AB" with length 5
            // claims "ABxyz".
            if (pending.size() >= shape.length) return shape.length;
            couldBe = true;
            continue;
        }
        // The CR is looked for only after the prefix.
        const qsizetype cr = pending.indexOf('\r', shape.prefix.size());
        if (cr < 0) {
            couldBe = true;
            continue;
        }
        // The LF that follows a CR may still be on its way; a request is taken without it
        // only when something else already follows.
        if (cr + 1 == pending.size()) return static_cast<int>(cr + 1);
        // "AB" CR LF claims 4 bytes; "AB" CR "X" claims 3.
        return static_cast<int>(pending[cr + 1] == '\n' ? cr + 2 : cr + 1);
    }
    return couldBe ? 0 : -1;
}

QByteArray ScriptedDevice::unframedCode(const SimRequest& request) const {
    QByteArray best;
    for (const UnframedShape& shape : unframed_)
        if (request.wire.startsWith(shape.prefix) && shape.prefix.size() > best.size()) best = shape.prefix;
    return best.isEmpty() ? SimDevice::unframedCode(request) : best;
}

namespace {
const SimModelRegistration scriptedRegistration(
    "scripted", "answers only its scripted sequences per code (answer/raw/unframed lines)",
    [](int address, const SimParams&, QString*) -> std::unique_ptr<SimDevice> {
        return std::make_unique<ScriptedDevice>(address);
    });
}  // namespace

}  // namespace sim
