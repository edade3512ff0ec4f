/*
 * Simulates the aerosol monitor by answering each framed request from fields that a test sets
 * directly or through the named settings, and by logging the measurement and tape commands it
 * receives. The answer method first serves the data record, the spectra and the parameter block.
 * It then appends the code to the command log and hands any code it does not know to the generic
 * device, taking it off the log again.
 */
#include "sim/AerosolMonitorSim.h"

#include "sim/SimDeviceRegistry.h"
#include "sim/SimFrame.h"

namespace sim {

AerosolMonitor::AerosolMonitor(int address, QByteArray deviceCode)
    : GenericDevice(address, std::move(deviceCode)) {
    // The two spectra get distinct ramps so a test can tell them apart: left channel c holds 1000
    // + c and right channel c holds 2000 + 3c, so right channel 99 holds 2297.
    for (int c = 0; c < 100; ++c) {
        spectra[0][c] = quint16(1000 + c);
        spectra[1][c] = quint16(2000 + 3 * c);
    }
    addSettings();
}

QList<QByteArray> AerosolMonitor::knownCodes() const {
    // "R" is also a base code, but answer takes it first and returns the parameter block instead
    // of the bare "R".
    return GenericDevice::knownCodes() +
           QList<QByteArray>{"n", "S", "R", "W", "M", "x", "s", "sp", "P", "T", "d"};
}

SimAnswer AerosolMonitor::answer(const SimRequest& request) {
    const QByteArray& code = request.code;
    const QByteArray& b = request.body;
    if (code == "n") {
        QByteArray body = "n" + BigEndian16(measuringTime) + BigEndian16(flow) +
                          BigEndian16(temperatureTenths) + BigEndian16(recordCount);
        for (quint32 c : counts) body += BigEndian32(c);
        body += char(measuring ? 1 : 0);
        return SimAnswer::body(body);
    }
    if (code == "S") {
        // A missing or unknown side letter gets no answer.
        const char side = b.size() > 1 ? b[1] : '?';
        if (side != 'L' && side != 'P') return SimAnswer::silent();
        QByteArray body = "S";
        for (quint16 ch : spectra[side == 'L' ? 0 : 1]) body += BigEndian16(ch);
        body += BigEndian16(spectrumTime);
        body += char(measuring ? 1 : 0);
        return SimAnswer::body(body);
    }
    if (code == "R") return SimAnswer::body("R" + parameters);
    if (code == "W") {
        // Always keeps 14 bytes: a 3-byte write is padded with 11 zero bytes, and bytes past the
        // 14th are dropped.
        parameters = b.mid(1, 14).leftJustified(14, '\0');
        return SimAnswer::body("W");
    }
    // Logged before dispatch so each command below is recorded; an unknown code is taken off the
    // log again before it falls through.
    commands.append(code);
    if (code == "M") {
        measuringTime = quint16(At(b, 1) << 8 | At(b, 2));
        measuring = true;
    } else if (code == "x") {
        measuring = false;
    } else if (code == "s") {
        tapePressed = false;
    } else if (code == "sp") {
        tapePressed = true;
    } else if (code == "P") {
        if (tapePressed) ++tapeShiftedWhilePressed;
        ++tapePosition;
    } else if (code == "d") {
        flowSetpoint = At(b, 1);
    } else if (code != "T") {
        commands.removeLast();
        return GenericDevice::answer(request);
    }
    return SimAnswer::body(code);
}

namespace {

const SimModelRegistration bly02(
    "bly02", "BYL-02 aerosol monitor (n, S L/P, R, W, M, x, s, P, sp, T, d; devicecode=<text>)",
    [](int address, const SimParams& params, QString*) -> std::unique_ptr<SimDevice> {
        return std::make_unique<AerosolMonitor>(address,
                                                params.value("devicecode", "BLY02 v 3.0").toLatin1());
    });

}  // namespace

void AerosolMonitor::addSettings() {
    settings().add("measuring", &measuring);
    settings().add("measuringtime", &measuringTime);
    settings().add("flow", &flow);
    settings().add("temperature", &temperatureTenths);
    settings().add("records", &recordCount);
    for (int k = 1; k <= int(counts.size()); ++k) settings().add(QStringLiteral("count%1").arg(k), &counts[k - 1]);
}

}  // namespace sim
