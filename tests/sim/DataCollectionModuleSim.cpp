/*
 * Simulates the data-collection module, answering framed requests from per-channel data, status
 * words, a BCD clock and a list of stored records that tests fill directly or through named
 * settings. Parameter-setting codes store their whole body in lastParameters before acting and get
 * a two-byte acknowledgement. Codes it does not handle fall through to the generic device, while
 * its own "R" replaces the base one and clears the records.
 */
#include "sim/DataCollectionModuleSim.h"

#include "sim/SimDeviceRegistry.h"
#include "sim/SimFrame.h"

namespace sim {

namespace {

// Packs 0..99 into one BCD byte, so 59 gives 0x59; FromBcd reverses it.
char Bcd(int v) { return char((v / 10) * 16 + v % 10); }
int FromBcd(quint8 b) { return (b >> 4) * 10 + (b & 0x0F); }

// A value the two-byte decimal encoding rejects is sent as two zero bytes.
QByteArray Number16(qint64 value) {
    const auto word = EncodeDecimalFloat16(value);
    return word ? *word : QByteArray(2, '\0');
}

QByteArray Ack(char letter) { return QByteArray(1, letter) + char(0); }

}  // namespace

DataCollectionModule::DataCollectionModule(int address, QByteArray deviceCode)
    : GenericDevice(address, std::move(deviceCode)) {
    addSettings();
}

QList<QByteArray> DataCollectionModule::knownCodes() const {
    return GenericDevice::knownCodes() +
           QList<QByteArray>{"A", "D", "I", "K", "L", "M", "S", "T", "X", "Y", "Z"};
}

SimAnswer DataCollectionModule::answer(const SimRequest& request) {
    const QByteArray& b = request.body;
    const QByteArray& code = request.code;
    if (code == "S")
        return SimAnswer::body(QByteArray("S\0\0\0", 4) + BigEndian16(activeFlags) +
                               BigEndian16(secondWord) + BigEndian16(failedFlags));
    if (code == "D") {
        const int ch = At(b, 1);
        // A channel byte outside 1..16 is answered with a default Channel's fields rather than
        // with silence.
        const Channel c = ch >= 1 && ch <= 16 ? channels[ch] : Channel{};
        return SimAnswer::body(QByteArray("D") + char(ch) + char(c.type) + Number16(c.limit) +
                               Number16(c.value));
    }
    if (code == "T") {
        const QDate d = clock.date();
        const QTime t = clock.time();
        // The clock goes out second first and year last: 14:07:09 on 5 March 2026 sends the BCD
        // bytes 09 07 14 05 03 26.
        return SimAnswer::body(QByteArray("T") + Bcd(t.second()) + Bcd(t.minute()) + Bcd(t.hour()) +
                               Bcd(d.day()) + Bcd(d.month()) + Bcd(d.year() % 100));
    }
    if (code == "K") {
        lastParameters = b;
        // The body is read in a different order from the "T" answer: minute at 1, hour at 2, day
        // at 3, month at 4, two-digit year at 5 (added to 2000), second at 6.
        clock = QDateTime(QDate(2000 + FromBcd(At(b, 5)), FromBcd(At(b, 4)), FromBcd(At(b, 3))),
                          QTime(FromBcd(At(b, 2)), FromBcd(At(b, 1)), FromBcd(At(b, 6))));
        return SimAnswer::body(Ack('K'));
    }
    if (code == "A") {
        lastParameters = b;
        activeFlags = quint16(At(b, 1) << 8 | At(b, 2));
        return SimAnswer::body(Ack('A'));
    }
    if (code == "L") {
        lastParameters = b;
        const int ch = At(b, 1);
        if (ch >= 1 && ch <= 16) {
            // The low 12 bits are the mantissa and the top 4 bits a power of ten: word 0x2064
            // gives 100 × 10² = 10000. A channel outside 1..16 is still acknowledged.
            const int word = At(b, 2) << 8 | At(b, 3);
            qint64 limit = word & 0x0FFF;
            for (int e = word >> 12; e > 0; --e) limit *= 10;
            channels[ch].limit = limit;
        }
        return SimAnswer::body(Ack('L'));
    }
    if (code == "X") {
        lastParameters = b;
        const int ch = At(b, 1);
        if (ch >= 1 && ch <= 16) {
            channels[ch].type = At(b, 2);
            channels[ch].interfaceAddress = At(b, 3);
            channels[ch].interfaceChannel = At(b, 4);
        }
        return SimAnswer::body(Ack('X'));
    }
    if (code == "M") {
        lastParameters = b;
        return SimAnswer::body(QByteArray("M") + char(At(b, 1)) + Number16(4500));
    }
    if (code == "Y") {
        lastParameters = b;
        return SimAnswer::body(Ack('Y'));
    }
    if (code == "I") return SimAnswer::body(Ack('I'));
    if (code == "R") {
        ++clearRequests;
        records.clear();
        return SimAnswer::body(Ack('R'));
    }
    if (code == "Z") {
        // The record number comes from bytes 1 and 2, high first. Number 0 with selector 1 asks
        // for the record count; any other number outside the list, including 0 with another
        // selector, gets no answer.
        const int number = At(b, 1) * 256 + At(b, 2);
        const int selector = At(b, 3);
        if (number == 0 && selector == 1) return SimAnswer::body("Z" + BigEndian16(quint16(records.size())));
        if (number < 1 || number > records.size()) return SimAnswer::silent();
        const Record& r = records[number - 1];
        // Selector 0 gives the time stamp in BCD (day, month, hour, minute, second) and the units
        // word; a stored impossible date replaces the day and month.
        if (selector == 0) {
            const QDate d = r.time.date();
            const QTime t = r.time.time();
            const int day = r.impossibleDate ? r.impossibleDate->first : d.day();
            const int month = r.impossibleDate ? r.impossibleDate->second : d.month();
            return SimAnswer::body(QByteArray("Z") + Bcd(day) + Bcd(month) + Bcd(t.hour()) +
                                   Bcd(t.minute()) + Bcd(t.second()) + BigEndian16(r.units));
        }
        // Selectors 1..16 give that channel's value as a little-endian float; higher selectors
        // give 0.
        const float value = selector <= 16 ? r.values[selector] : 0.0f;
        return SimAnswer::body("Z" + LittleEndianFloat(value));
    }
    return GenericDevice::answer(request);
}

namespace {
const SimModelRegistration vask(
    "vask", "VASK data-collection module (A, D, I, K, L, M, R, S, T, X, Y, Z; devicecode=<text>)",
    [](int address, const SimParams& params, QString*) -> std::unique_ptr<SimDevice> {
        return std::make_unique<DataCollectionModule>(
            address, params.value("devicecode", "VASK v 2.0").toLatin1());
    });
}  // namespace

void DataCollectionModule::addSettings() {
    settings().add("flags", &activeFlags);
    settings().add("second", &secondWord);
    settings().add("failed", &failedFlags);
    // ISO text that does not parse leaves the clock unchanged and reports failure.
    settings().add("clock", [this](const QString& text) {
        const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
        if (time.isValid()) clock = time;
        return time.isValid();
    });
    for (int k = 1; k <= 16; ++k) {
        settings().add(QStringLiteral("value%1").arg(k), &channels[k].value);
        settings().add(QStringLiteral("limit%1").arg(k), &channels[k].limit);
        settings().add(QStringLiteral("type%1").arg(k), &channels[k].type);
    }
}

}  // namespace sim
