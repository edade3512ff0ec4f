/*
 * Simulates three counting probe models: two framed ones built on the generic device, and one
 * unframed module that claims its own bytes. Each answer method serves its model's codes from
 * public fields that tests set directly or through named settings, and the framed ones log the
 * bodies of writes and pass unknown codes to the generic device. The registrations at the end make
 * each model creatable by name, with the device code taken from the devicecode setting.
 */
#include "sim/GmProbeSim.h"

#include "sim/SimDeviceRegistry.h"
#include "sim/SimFrame.h"

namespace sim {

namespace {

// Least significant byte first: 0x01020304 gives 04 03 02 01.
QByteArray LittleEndian32(quint32 v) {
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes += char(v >> shift & 0xFF);
    return bytes;
}


// The acknowledgement for each TRV4T write code.
const QByteArray kOk = "LOK";

}  // namespace

// --- TRV4T

Trv4tProbe::Trv4tProbe(int address, QByteArray deviceCode)
    : GenericDevice(address, std::move(deviceCode)) {
    addSettings();
}

void Trv4tProbe::addSettings() {
    settings().add("count", &count);
    settings().add("measuringtime", &measuringTime);
    settings().add("status", &status);
    settings().add("records", &storedRecords);
}

QList<QByteArray> Trv4tProbe::knownCodes() const {
    return GenericDevice::knownCodes() + QList<QByteArray>{"N", "LRP", "LWP", "LRL", "LRT", "LWL",
                                                            "LWT", "T", "LRV", "Z"};
}

SimAnswer Trv4tProbe::answer(const SimRequest& request) {
    const QByteArray& b = request.body;
    const QByteArray& code = request.code;
    if (code == "N")
        return SimAnswer::body("N" + BigEndian16(measuringTime) + BigEndian32(count) +
                               char(status) + char(storedRecords));
    if (code == "LRP") {
        QByteArray body = "L";
        for (quint16 l : limits) body += BigEndian16(l);
        for (quint16 p : periods) body += BigEndian16(p);
        return SimAnswer::body(body);
    }
    if (code == "LWP") {
        lastWrite = b;
        // Reads three limits from body bytes 3..8 and two periods from bytes 9..12, each with the
        // high byte first.
        for (int i = 0; i < 3; ++i) limits[i] = quint16(At(b, 3 + 2 * i) << 8 | At(b, 4 + 2 * i));
        for (int i = 0; i < 2; ++i) periods[i] = quint16(At(b, 9 + 2 * i) << 8 | At(b, 10 + 2 * i));
        return SimAnswer::body(kOk);
    }
    if (code == "LRL") {
        const int n = At(b, 3);
        // Only limits 1..3 can be read; any other number gets no answer.
        if (n < 1 || n > 3) return SimAnswer::silent();
        return SimAnswer::body("L" + BigEndian16(limits[n - 1]));
    }
    if (code == "LRT") {
        const int n = At(b, 3);
        if (n > 1) return SimAnswer::silent();
        // Period numbers above 1 get no answer; the answer holds the number and only the low byte
        // of that period.
        return SimAnswer::body(QByteArray("L") + char(n) + char(periods[n] & 0xFF));
    }
    if (code == "LWL") {
        lastWrite = b;
        const int n = At(b, 3);
        // An out-of-range number writes nothing but is still acknowledged.
        if (n >= 1 && n <= 3) limits[n - 1] = quint16(At(b, 4) << 8 | At(b, 5));
        return SimAnswer::body(kOk);
    }
    if (code == "LWT") {
        lastWrite = b;
        const int n = At(b, 3);
        if (n <= 1) periods[n] = At(b, 4);
        return SimAnswer::body(kOk);
    }
    if (code == "T") {
        ++clockRequests;
        // A body of at least 8 bytes sets the clock from day, month, two-byte year (high first),
        // hour, minute and second. The request is counted but never answered.
        if (b.size() >= 8)
            clock = QDateTime(QDate(At(b, 3) * 256 + At(b, 4), At(b, 2), At(b, 1)),
                              QTime(At(b, 5), At(b, 6), At(b, 7)));
        return SimAnswer::silent();
    }
    if (code == "LRV") return SimAnswer::body("L" + serialText);
    if (code == "Z") {
        const int r = At(b, 1);
        // A record number outside the list is answered with flag, time and count all zero, ten
        // body bytes in all.
        const Record rec = r >= 1 && r <= records.size() ? records[r - 1] : Record{0, 0, 0};
        return SimAnswer::body("Z" + QByteArray(1, char(rec.flag)) + LittleEndian32(rec.measuringTime) +
                               LittleEndian32(rec.count));
    }
    return GenericDevice::answer(request);
}

// --- TRV3D

Trv3dProbe::Trv3dProbe(int address, QByteArray deviceCode)
    : GenericDevice(address, std::move(deviceCode)) {
    addSettings();
}

void Trv3dProbe::addSettings() {
    settings().add("doserate", &doseRate);
    settings().add("count", &count);
    settings().add("measuringtime", &measuringTime);
}

QList<QByteArray> Trv3dProbe::knownCodes() const {
    return GenericDevice::knownCodes() + QList<QByteArray>{"N", "D", "L", "W"};
}

SimAnswer Trv3dProbe::answer(const SimRequest& request) {
    const QByteArray& code = request.code;
    if (code == "N") return SimAnswer::body("N" + BigEndian16(measuringTime) + BigEndian32(count));
    if (code == "D") {
        const auto word = EncodeDecimalFloat16(doseRate);
        return word ? SimAnswer::body("D" + *word) : SimAnswer::silent();
    }
    if (code == "L" || code == "R" || code == "W") {
        // The three codes share one payload: the body without its first byte.
        lastPayload = request.body.mid(1);
        if (code == "L") {
            // A payload of exactly 0 and k, with k below 4, reads info text k; any other payload
            // reads lText.
            const bool item = lastPayload.size() == 2 && At(lastPayload, 0) == 0 && At(lastPayload, 1) < 4;
            return SimAnswer::body("L" + (item ? infoTexts[At(lastPayload, 1)] : lText));
        }
        const QByteArray& p = lastPayload;
        const int n = At(p, 0);
        const bool kept = n >= 2 && n <= 6;
        // Reading one of the kept parameters 2..6 needs a one-byte payload; any other read returns
        // parameterText.
        if (code == "R")
            return SimAnswer::body("R" + (kept && p.size() == 1 ? BigEndian16(parameters[n]) : parameterText));
        writes.append(p);
        // Each write is logged. A three-byte write to number 5 or 6 also sets the offset or the
        // decoded limit, in addition to parameters[n].
        if (kept && p.size() == 3) parameters[n] = quint16(At(p, 1) << 8 | At(p, 2));
        if (p.size() == 3 && quint8(p[0]) == 6) limit = DecodeDecimalFloat16(At(p, 1), At(p, 2));
        if (p.size() == 3 && quint8(p[0]) == 5) offset = At(p, 1) << 8 | At(p, 2);
        return SimAnswer::body("WOK");
    }
    return GenericDevice::answer(request);
}

// --- ZI16

int Zi16Module::claimUnframed(QByteArrayView pending) const {
    // Empty input returns 0. "V" is taken as one byte whatever the address. "N" returns 0 until
    // its next byte arrives, then 2 if that byte equals this module's address, else -1. Any other
    // first byte returns -1.
    if (pending.isEmpty()) return 0;
    if (pending[0] == 'V') return 1;
    if (pending[0] != 'N') return -1;
    if (pending.size() < 2) return 0;
    return quint8(pending[1]) == address() ? 2 : -1;
}

SimAnswer Zi16Module::answer(const SimRequest& request) {
    if (request.code == "N")
        return SimAnswer::raw(QByteArray(1, 'N') + char(measuringTime) + BigEndian16(count));
    if (request.code == "V") return SimAnswer::raw(QByteArray(1, 'V') + char(version));
    return SimAnswer::silent();
}

namespace {

// The devicecode setting if given, otherwise the model's fallback, as Latin-1 bytes.
QByteArray DeviceCode(const SimParams& params, const char* fallback) {
    return params.value("devicecode", QString::fromLatin1(fallback)).toLatin1();
}

const SimModelRegistration trv4t(
    "trv4t", "TRV4T GM probe (N, LRP, LWP, LRL/LRT, LWL/LWT, T, LRV, Z; devicecode=<text>)",
    [](int address, const SimParams& params, QString*) -> std::unique_ptr<SimDevice> {
        return std::make_unique<Trv4tProbe>(address, DeviceCode(params, "TRV4T v 2.1"));
    });
const SimModelRegistration trv3d(
    "trv3d", "TRV3D GM probe (N, D, L, R, W; devicecode=<text>)",
    [](int address, const SimParams& params, QString*) -> std::unique_ptr<SimDevice> {
        return std::make_unique<Trv3dProbe>(address, DeviceCode(params, "TRV3D v 3.2"));
    });
const SimModelRegistration zi16(
    "zi16", "ZI16 16-channel module, unframed (N + address, V)",
    [](int address, const SimParams&, QString*) -> std::unique_ptr<SimDevice> {
        return std::make_unique<Zi16Module>(address);
    });

}  // namespace

void Zi16Module::addSettings() {
    settings().add("count", &count);
    settings().add("measuringtime", &measuringTime);
}

}  // namespace sim
