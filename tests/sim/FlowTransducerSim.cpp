/*
 * Simulates the stack transducer on unframed ASCII lines. claimUnframed decides how many pending
 * bytes form one query, unframedCode strips the line end to give the code, and answer looks that
 * code up and replies with the value as text.
 */
#include "sim/FlowTransducerSim.h"

#include "sim/SimDeviceRegistry.h"

namespace sim {

int GelmaTransducer::claimUnframed(QByteArrayView pending) const {
    // Returns -1 unless the bytes start with '?', and also -1 for 32 or more bytes without a CR.
    // Returns 0 while the line is still open. Otherwise returns the length up to the line end:
    // "?IP\r\n" gives 5 and "?IP\rX" gives 4.
    if (pending.isEmpty() || pending[0] != '?') return -1;
    const qsizetype cr = pending.indexOf('\r');
    if (cr < 0) return pending.size() < 32 ? 0 : -1;
    if (cr + 1 == pending.size()) return 0;  // the LF follows
    return int(pending[cr + 1] == '\n' ? cr + 2 : cr + 1);
}

QByteArray GelmaTransducer::unframedCode(const SimRequest& request) const {
    QByteArray code = request.wire;
    while (code.endsWith('\n') || code.endsWith('\r')) code.chop(1);
    return code;
}

QByteArray GelmaTransducer::Number(double value) const {
    // Uses ten significant digits; with decimalComma set, 123.4 is sent as "123,4".
    QByteArray text = QByteArray::number(value, 'g', 10);
    if (decimalComma) text.replace('.', ',');
    return text;
}

SimAnswer GelmaTransducer::answer(const SimRequest& request) {
    const QByteArray& q = request.code;
    if (q == "?Rev") return SimAnswer::raw("Rev " + revision + "\r");
    const struct {
        const char* query;
        double value;
    } values[] = {{"?IP", pressure},     {"?ScalO", scaleO},   {"?ScalU", scaleU},
                  {"?ScalVS", scaleVS}, {"?ScalMF", scaleMF}, {"?ScalSG", scaleSG}};
    for (const auto& v : values)
        if (q == v.query) return SimAnswer::raw(q.mid(1) + " " + Number(v.value) + "\r");
    return SimAnswer::raw("?\r");
}

namespace {

const SimModelRegistration gelma(
    "gelma", "GELMA stack flow transducer, ASCII queries \"?IP\" CR LF and the like",
    [](int address, const SimParams&, QString*) -> std::unique_ptr<SimDevice> {
        return std::make_unique<GelmaTransducer>(address);
    });

}  // namespace

void GelmaTransducer::addSettings() {
    settings().add("pressure", &pressure);
    settings().add("scaleo", &scaleO);
    settings().add("scaleu", &scaleU);
    settings().add("scalevs", &scaleVS);
    settings().add("scalemf", &scaleMF);
    settings().add("scalesg", &scaleSG);
    settings().add("decimalcomma", &decimalComma);
}

}  // namespace sim
