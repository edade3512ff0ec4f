/*
 * Simulates the KORVIN radon probe by building each answer byte by byte from its public fields.
 * "LWP" overwrites the fields that "LRP" reads, "R" and "N" act on the same record list that "Z"
 * reads, and "SC1" resets the spectrum that "SA" returns. Codes it does not handle go to
 * GenericDevice, and four fields are exposed as settings.
 */
#include "sim/RadonProbeSim.h"

#include "sim/SimDeviceRegistry.h"
#include "sim/SimFrame.h"

namespace sim {

namespace {


// Exactly 16 bytes from the 1-based channel `first` onward; channels outside 1..96 read as zero,
// so first 89 gives channels 89..96 and then eight zeros.
QByteArray Block(const std::array<quint8, RadonProbe::Channels>& spectrum, int first) {
    QByteArray bytes;
    for (int c = first; c < first + 16; ++c)
        bytes += char(c >= 1 && c <= RadonProbe::Channels ? spectrum[c - 1] : 0);
    return bytes;
}

}  // namespace

RadonProbe::RadonProbe(int address, QByteArray deviceCode)
    : GenericDevice(address, std::move(deviceCode)) {
    addSettings();
}

QList<QByteArray> RadonProbe::knownCodes() const {
    return GenericDevice::knownCodes() + QList<QByteArray>{"LRP", "LWP", "N", "Z", "SC1", "SA", "SB", "LRV"};
}

SimAnswer RadonProbe::answer(const SimRequest& request) {
    const QByteArray& code = request.code;
    const QByteArray& b = request.body;
    if (code == "LRP") {
        const QDate d = clock.date();
        const QTime t = clock.time();
        // Layout: "L", three windows, the calibration word, the record setting, then seconds,
        // minutes, hours, day, month, two-digit year and gain, 14 bytes in all.
        QByteArray body = "L";
        for (quint8 w : windows) body += char(w);
        body += BigEndian16(calibration);
        body += char(recordSetting);
        body += char(t.second());
        body += char(t.minute());
        body += char(t.hour());
        body += char(d.day());
        body += char(d.month());
        body += char(d.year() - 2000);
        body += char(gain);
        return SimAnswer::body(body);
    }
    if (code == "LWP") {
        // The write mirrors "LRP" after the three code bytes: windows at 3..5, calibration at
        // 6..7, record setting at 8, seconds to year at 9..14 and gain at 15.
        lastParameterWrite = b.mid(3);
        for (int i = 0; i < 3; ++i) windows[i] = At(b, 3 + i);
        calibration = quint16(At(b, 6) << 8 | At(b, 7));
        recordSetting = At(b, 8);
        clock = QDateTime(QDate(2000 + At(b, 14), At(b, 13), At(b, 12)),
                          QTime(At(b, 11), At(b, 10), At(b, 9)));
        gain = At(b, 15);
        return SimAnswer::body("LOK");
    }
    if (code == "N") {
        // Answer: two words, the record count, impulses, the 32-bit activity, impVN, two filler
        // bytes, temperature and humidity, 18 bytes.
        QByteArray body = "N" + BigEndian16(word1) + BigEndian16(word2) +
                          BigEndian16(quint16(records.size())) + BigEndian16(impulses) +
                          BigEndian32(activity);
        body += char(impVN);
        body += QByteArray("\x55\xAA", 2);  // two bytes the station does not read
        body += char(temperature);
        body += char(humidity);
        return SimAnswer::body(body);
    }
    if (code == "LRV") return SimAnswer::body("L" + serialText);
    if (code == "Z") {
        const int r = At(b, 1) << 8 | At(b, 2);
        recordsAsked.append(r);
        // A number outside the stored records, 0 included, gets an all-zero record rather than a
        // refusal, and only the low byte of the number is echoed, so 258 echoes 2.
        const Record rec = r >= 1 && r <= records.size() ? records[r - 1] : Record{};
        QByteArray body = "Z";
        body += char(r & 0xFF);
        body += char(rec.hour);
        body += char(rec.minute);
        body += char(rec.bytes[0]);
        body += char(rec.bytes[1]);
        for (quint16 w : rec.words) body += BigEndian16(w);
        body += char(rec.impVN);
        return SimAnswer::body(body);
    }
    if (code == "R") {
        records.clear();
        // The reply to a clear is "R" followed by a zero byte.
        return SimAnswer::body(QByteArray("R\x00", 2));
    }
    if (code == "SC1") {
        // Only the current spectrum is zeroed; the buffered one keeps its values.
        current.fill(0);
        return SimAnswer::body("SC1");
    }
    if (code == "SA" || code == "SB") {
        // The first channel is body byte 2, after the two-letter code, and it is logged before the
        // block is built.
        const int first = At(b, 2);
        blocksAsked.append(first);
        return SimAnswer::body(code + Block(code == "SA" ? current : buffered, first));
    }
    return GenericDevice::answer(request);
}

namespace {

const SimModelRegistration korvin(
    "korvin", "KORVIN radon probe (LRP, LWP, LRV, N, Z, R, SC1, SA, SB; devicecode=<text>)",
    [](int address, const SimParams& params, QString*) -> std::unique_ptr<SimDevice> {
        // The "devicecode" parameter replaces the default device code.
        return std::make_unique<RadonProbe>(address,
                                            params.value("devicecode", "KORVIN v 2.0").toLatin1());
    });

}  // namespace

void RadonProbe::addSettings() {
    settings().add("activity", &activity);
    settings().add("impulses", &impulses);
    settings().add("temperature", &temperature);
    settings().add("humidity", &humidity);
}

}  // namespace sim
