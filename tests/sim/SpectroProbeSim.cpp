/*
 * Simulates two probe layouts with one class, selected by kob2_. GenericDevice supplies the
 * general codes, and answer adds "D" (KOB2 only), "N", "R" and "W". The public fields are the
 * probe's state: "W" overwrites the parameter block and "R" reads it back. "N" reports the counts,
 * which are recomputed from the current windows on each "N" whenever a peak is set. A KOB2 also
 * accepts requests sent to bus address 200.
 */
#include "sim/SpectroProbeSim.h"

#include "sim/SimDeviceRegistry.h"
#include "sim/SimFrame.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr int Kob2ParameterAddress = 200;


QByteArray Word(quint16 value) { return BigEndian16(value); }

}  // namespace

SpectroProbe::SpectroProbe(int address, bool kob2, QByteArray deviceCode)
    : GenericDevice(address, std::move(deviceCode)), kob2_(kob2) {
    // The parameter block's address starts equal to the bus address; a "W" can change it without
    // moving the device on the bus.
    parameterAddress = quint8(address);
    addSettings();
}

bool SpectroProbe::acceptsDestination(int destination) const {
    return destination == address() || (kob2_ && destination == Kob2ParameterAddress);
}

QList<QByteArray> SpectroProbe::knownCodes() const {
    return GenericDevice::knownCodes() + QList<QByteArray>{"D", "N", "W"};
}

// Sums the expected pulses per channel, floor + height·exp(-d²/2), over channels from the level up
// to 255. A negative level starts at 0, and a level above 255 gives 0. With the default peak and
// level 120, this is roughly 136·20 + 15540 ≈ 18260.
quint32 SpectroProbe::countsFrom(int level) const {
    if (!peak) return 0;
    double sum = 0;
    for (int channel = std::max(level, 0); channel <= 255; ++channel) {
        const double d = (channel - peak->centre) / peak->width;
        sum += peak->floor + peak->height * std::exp(-0.5 * d * d);
    }
    return quint32(std::lround(sum));
}

SimAnswer SpectroProbe::answer(const SimRequest& request) {
    const QByteArray& code = request.code;
    const QByteArray& b = request.body;
    if (code == "D" && kob2_) {
        const auto word = EncodeDecimalFloat16(activity);
        // An activity that EncodeDecimalFloat16 cannot encode leaves the request unanswered.
        return word ? SimAnswer::body("D" + *word) : SimAnswer::silent();
    }
    if (code == "N") {
        // With a peak set, any counts written through settings are overwritten here, using the
        // windows as they stand at this request.
        if (peak) counts = {countsFrom(windows[0]), countsFrom(windows[1]), countsFrom(windows[2])};
        // Minutes go as a two-byte word and each count as four bytes; K3 is appended only for a
        // KOB2.
        QByteArray body = "N" + Word(minutes) + BigEndian32(counts[0]) + BigEndian32(counts[1]);
        if (kob2_) body += BigEndian32(counts[2]);
        return SimAnswer::body(body);
    }
    if (code == "R") {
        // The block is sent as 16-bit words in field order; the KOB2 adds D3 after D2, then KF and
        // the background after VN.
        QByteArray body = "R" + Word(parameterAddress) + Word(windows[0]) + Word(windows[1]);
        if (kob2_) body += Word(windows[2]);
        body += Word(vn);
        if (kob2_) body += Word(kf) + Word(background);
        return SimAnswer::body(body);
    }
    if (code == "W") {
        lastWrite = b;
        // Words after the letter: address, D1, D2, (D3,) VN, (KF, background, 10, 30).
        auto word = [&b](int i) { return quint16(At(b, 1 + 2 * i) << 8 | At(b, 2 + 2 * i)); };
        // The quint8 casts keep only the low byte of each word; KF and the background keep all 16
        // bits.
        parameterAddress = quint8(word(0));
        windows[0] = quint8(word(1));
        windows[1] = quint8(word(2));
        if (kob2_) {
            windows[2] = quint8(word(3));
            vn = quint8(word(4));
            kf = word(5);
            background = word(6);
        } else {
            vn = quint8(word(3));
        }
        return SimAnswer::body("W");
    }
    return GenericDevice::answer(request);
}

namespace {

QByteArray DeviceCode(const SimParams& params, const char* fallback) {
    // The devicecode parameter is converted to Latin-1, and the model's own code is the fallback
    // when it is absent.
    return params.value("devicecode", QString::fromLatin1(fallback)).toLatin1();
}

const SimModelRegistration kob2(
    "kob2", "KOB2 spectrometric probe (D, N, R via address 200, W; devicecode=<text>, peak=<channel>: counts follow the windows)",
    [](int address, const SimParams& params, QString*) -> std::unique_ptr<SimDevice> {
        auto probe = std::make_unique<SpectroProbe>(address, true, DeviceCode(params, "KOB2 v 1.4"));
        // The peak parameter sets only the centre; width, height and floor keep their defaults.
        if (params.contains("peak")) {
            probe->peak = SpectroProbe::Peak{};
            probe->peak->centre = params.value("peak").toDouble();
        }
        return probe;
    });
const SimModelRegistration kob3(
    "kob3", "KOB3 spectrometric probe (N, R, W; devicecode=<text>)",
    [](int address, const SimParams& params, QString*) -> std::unique_ptr<SimDevice> {
        return std::make_unique<SpectroProbe>(address, false, DeviceCode(params, "KOB3 v 1.1"));
    });

}  // namespace

void SpectroProbe::addSettings() {
    settings().add("activity", &activity);
    settings().add("minutes", &minutes);
    // Keys count1 through count3 map to K1–K3. Setting count3 on a KOB3 is accepted, but an "N"
    // never reports it.
    for (int k = 1; k <= int(counts.size()); ++k) settings().add(QStringLiteral("count%1").arg(k), &counts[k - 1]);
}

}  // namespace sim
