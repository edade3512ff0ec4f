/*
 * Answers the two panel models. The HUR16 panel keeps a clock, stored records, 16 channel
 * configuration records and master mode, and counts or logs each request so tests can check them;
 * codes it does not handle go to GenericDevice, and bodies answered in silence are kept as feeds.
 * The data panel only decodes line telegrams and probe states into its fields and never answers.
 * Both are registered as models.
 */
#include "sim/PanelSim.h"

#include "sim/SimDeviceRegistry.h"
#include "sim/SimFrame.h"

namespace sim {

namespace {


// What a panel holds for a channel nobody configured: channel, no probe, limits 100 and
// 200, inactive, name "?".
QByteArray EmptyChannel(int channel) {
    // The record is 25 bytes, as "SW" stores: channel, three zero bytes, two limit words, the
    // inactive flag, a 15-character name and a closing zero byte.
    QByteArray record;
    record += char(channel);
    record += QByteArray(3, '\0');
    record += QByteArray("\x00\x64\x00\xC8", 4);
    record += '0';
    record += "?" + QByteArray(14, ' ');
    record += '\0';
    return record;
}

}  // namespace

Hur16Panel::Hur16Panel(int address, QByteArray deviceCode)
    : GenericDevice(address, std::move(deviceCode)) {
    // Every channel starts with a record, so "SR" can be answered before any "SW".
    for (int ch = 1; ch <= 16; ++ch) channelConfig[ch - 1] = EmptyChannel(ch);
}

QList<QByteArray> Hur16Panel::knownCodes() const {
    return GenericDevice::knownCodes() + QList<QByteArray>{"Hn", "H", "z", "Z", "SW", "SR", "x"};
}

SimAnswer Hur16Panel::answer(const SimRequest& request) {
    const QByteArray& code = request.code;
    const QByteArray& b = request.body;
    if (code == "Hn") {
        ++clockSets;
        // Byte 0 and 1 hold "Hn"; then come day, month, year after 2000, hour and minute, and the
        // seconds are set to zero.
        clock = QDateTime(QDate(2000 + At(b, 4), At(b, 3), At(b, 2)), QTime(At(b, 5), At(b, 6)));
        return SimAnswer::body("Hn");
    }
    if (code == "H") {
        const QDate d = clock.date();
        const QTime t = clock.time();
        QByteArray body = "H";
        // The sixth byte is clockSeconds rather than the clock's own seconds, so the default
        // answer is 5, 3, 26, 14, 7, 60.
        for (int v : {d.day(), d.month(), d.year() - 2000, t.hour(), t.minute(), int(clockSeconds)})
            body += char(v);
        return SimAnswer::body(body);
    }
    if (code == "z") return SimAnswer::body("z" + BigEndian16(quint16(records.size())));
    if (code == "Z") {
        // The record number is big-endian in bytes 1 and 2, so 0x01 0x02 asks for record 258.
        const int r = At(b, 1) << 8 | At(b, 2);
        recordsAsked.append(r);
        if (r == 0) {
            records.clear();
            ++clears;
            return SimAnswer::body("ZOK");
        }
        if (r > records.size()) return SimAnswer::body("ZNO");
        const Record& rec = records[r - 1];
        const QDate d = rec.time.date();
        const QTime t = rec.time.time();
        QByteArray body = "Z";
        // The answer is "Z", six bytes of time and minutes, then 16 words: 39 bytes in all.
        for (int v : {d.day(), d.month(), d.year() - 2000, t.hour(), t.minute(), int(rec.minutes)})
            body += char(v);
        for (quint16 w : rec.words) body += BigEndian16(w);
        return SimAnswer::body(body);
    }
    if (code == "SW") {
        // The 25-byte record starts after the two code bytes and the period byte follows it at
        // index 27; a short record or a channel outside 1..16 is refused with "SE" and nothing is
        // stored.
        const QByteArray record = b.mid(2, 25);
        const int channel = At(record, 0);
        if (record.size() < 25 || channel < 1 || channel > 16) return SimAnswer::body("SE");
        channelConfig[channel - 1] = record;
        channelPeriod[channel - 1] = At(b, 27);
        return SimAnswer::body("SW");
    }
    if (code == "SR") {
        const int channel = At(b, 2);
        if (channel < 1 || channel > 16) return SimAnswer::body("SE");
        // The channel byte is dropped, so the answer is "R", 24 record bytes and the period byte.
        return SimAnswer::body("R" + channelConfig[channel - 1].mid(1) +
                               char(channelPeriod[channel - 1]));
    }
    if (code == "x") {
        masterMode = true;
        return SimAnswer::body("x");
    }
    const SimAnswer general = GenericDevice::answer(request);
    // Only bodies that the general codes answered in silence are logged as feeds.
    if (general.form == SimAnswer::Form::Silent) feeds.append(b);
    return general;
}

SimAnswer DataPanel::answer(const SimRequest& request) {
    const QByteArray& b = request.body;
    // Every frame is counted, whatever its content.
    ++feeds;
    // A line telegram needs 7 bytes: line, type, a two-byte limit and a two-byte value; a later
    // telegram for the same line replaces it, and a shorter "H" is only counted.
    if (b.startsWith('H') && b.size() >= 7) {
        Line& line = lines[At(b, 1)];
        line.type = At(b, 2);
        line.limit = b.mid(3, 2);
        line.value = b.mid(5, 2);
    } else if (b.startsWith('D')) {
        states = b.mid(1);
    }
    return SimAnswer::silent();
}

namespace {

const SimModelRegistration hur16(
    "hur16", "HUR16 display panel (Hn, H, z, Z, SW, SR, x; devicecode=<text>)",
    [](int address, const SimParams& params, QString*) -> std::unique_ptr<SimDevice> {
        // The "devicecode" parameter replaces the default device code.
        return std::make_unique<Hur16Panel>(address,
                                            params.value("devicecode", "HUR16 v 1.3").toLatin1());
    });
const SimModelRegistration dataPanel(
    "datapanel", "data panel: takes the line telegrams and probe states, never answers",
    [](int address, const SimParams&, QString*) -> std::unique_ptr<SimDevice> {
        return std::make_unique<DataPanel>(address);
    });

}  // namespace

}  // namespace sim
