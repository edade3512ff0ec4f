#pragma once
// Simulated aerosol monitor BYL-02 (model "bly02"), framed, with the general codes:
//   "n"            the data record (measuring time, flow, temperature in tenths, records,
//                  six counters, the measuring flag)
//   "S" + L/P      the 100-channel spectrum of the left or right detector, its time T and
//                  the measuring flag (204 body bytes)
//   "R" / "W"+14   read / write the parameter block (windows and gains)
//   "M" + 2 bytes  start a measurement of that many seconds;  "x" stop it
//   "s" release, "P" shift, "sp" press the filter tape; "T" diode test; "d" + byte flow
// Every command is answered with its own letters. The tape mechanics are logged in order,
// so a test sees the sequence the station drove.
#include "sim/GenericDevice.h"

#include <QList>
#include <array>

namespace sim {

class AerosolMonitor : public GenericDevice {
public:
    explicit AerosolMonitor(int address, QByteArray deviceCode = "BLY02 v 3.0");

    quint16 measuringTime = 3600;
    quint16 flow = 1500;               // ml/min
    quint16 temperatureTenths = 225;
    quint16 recordCount = 12;
    std::array<quint32, 6> counts{11, 12, 13, 21, 22, 23};  // S1L S2L S3L S1P S2P S3P
    bool measuring = true;

    std::array<std::array<quint16, 100>, 2> spectra{};  // left, right
    quint16 spectrumTime = 3590;
    QByteArray parameters = QByteArray(14, '\0');

    quint8 flowSetpoint = 0;
    bool tapePressed = true;
    int tapePosition = 0;
    int tapeShiftedWhilePressed = 0;   // a shift that would tear the tape
    QList<QByteArray> commands;       // codes of the measurement and tape commands, in order

private:
    void addSettings();

protected:
    QList<QByteArray> knownCodes() const override;
    SimAnswer answer(const SimRequest& request) override;
};

}  // namespace sim
