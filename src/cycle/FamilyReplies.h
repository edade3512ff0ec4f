#pragma once
#include <QString>
#include <array>
#include <optional>

class Station;

// The reply variables of the device families that the cycle reads after a request, beyond
// the current archive record (RecordValue, RecordMeasuringTime, RecordT, RecordH) that every
// reading decoder fills. Each family keeps its replies in its own struct in the transaction
// state; this is the one place the cycle reaches into them. A family whose decoders are not
// there yet reports nothing: its probes' requests fail with an unknown code and never get
// this far with a reading.
namespace familyreplies {

// The replies a probe's answers leave, forgotten at the start of each probe's turn: what a
// probe of another slot answered never passes for this probe's values when it is silent.
void ForgetProbeReplies(Station& station);

// Status byte of the last TRV4T data answer; taken (cleared) so that a fault bit is counted
// once, against the probe that sent it.
std::optional<quint8> TakeGmStatus(Station& station);

double SamplerFlow(Station& station);  // m3/h, TEZA_10
double StackFlow(Station& station);    // GELMA

struct AerosolAnswer {
    std::array<double, 4> counts{};  // S1L, S2L, S1P, S2P
    double flow = 0;                 // ml/min
    double temperature = 0;          // deg C
    qint64 measuringTime = 0;        // s
};
// The monitor's last D_BLY02 answer, and clearing it before a new request.
AerosolAnswer Aerosol(Station& station);
void ClearAerosol(Station& station);

struct SpectroCounts {
    double k1 = 0, k2 = 0;
};
SpectroCounts Spectro(Station& station);

double RadonActivity(Station& station);  // RadonData.Av of the last RN answer

std::array<qint64, 9> InputChannels(Station& station);  // D8 channels 1..8

QString ModuleState3(Station& station);  // per-channel flags of the last S_VASK answer

}  // namespace familyreplies
