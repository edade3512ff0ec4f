/*
 * Reads and clears the per-family reply structs in the station's transaction state and turns them
 * into plain values for the cycle. Each accessor returns what the last decoded answer left, so a
 * value only means something right after the matching request. ForgetProbeReplies and ClearAerosol
 * reset parts of this state before new requests.
 */
#include "cycle/FamilyReplies.h"
#include "comm/AerosolMonitorCommands.h"
#include "comm/DataModuleCommands.h"
#include "comm/FlowTransducerCommands.h"
#include "comm/GmProbeCommands.h"
#include "comm/ModuleInterfaceCommands.h"
#include "comm/RadonProbeCommands.h"
#include "comm/SamplerCommands.h"
#include "comm/SpectroProbeCommands.h"
#include "shell/Station.h"

namespace familyreplies {

void ForgetProbeReplies(Station& station) {
    // Only the GM and radon structs are reset; the other families keep their values across probe
    // turns.
    station.comm.Replies<GmReplies>() = GmReplies{};
    station.comm.Replies<RadonReplies>() = RadonReplies{};
}

std::optional<quint8> TakeGmStatus(Station& station) {
    quint8& status = station.comm.Replies<GmReplies>().GmStatus;
    const quint8 taken = status;
    // For example, a stored 0x85 is returned as 0x85 and left as 0x05, so the next call sees the
    // top bit clear.
    status &= 0x7F;  // the fault bit counts once
    return taken;
}

double SamplerFlow(Station& station) { return station.comm.Replies<SamplerReplies>().SamplerFlow; }

double StackFlow(Station& station) {
    return station.comm.Replies<FlowTransducerReplies>().StackFlow;
}

AerosolAnswer Aerosol(Station& station) {
    const AerosolReplies& r = station.comm.Replies<AerosolReplies>();
    AerosolAnswer answer;
    answer.counts = {double(r.AerosolCountS1L), double(r.AerosolCountS2L),
                     double(r.AerosolCountS1P), double(r.AerosolCountS2P)};
    answer.flow = r.AerosolFlow;
    answer.temperature = r.AerosolTemperature;
    answer.measuringTime = r.AerosolMeasuringTime;
    return answer;
}

void ClearAerosol(Station& station) {
    AerosolReplies& r = station.comm.Replies<AerosolReplies>();
    r.AerosolCountS1L = r.AerosolCountS2L = r.AerosolCountS1P = r.AerosolCountS2P = 0;
    r.AerosolFlow = 0;
    // The measuring time and the flow setpoint stay as they are, since device automation writes
    // them into this same struct.
    r.AerosolTemperature = 0;
}

SpectroCounts Spectro(Station& station) {
    const SpectroReplies& r = station.comm.Replies<SpectroReplies>();
    return {r.SpectroCountK1, r.SpectroCountK2};
}

double RadonActivity(Station& station) {
    return station.comm.Replies<RadonReplies>().RadonActivity;
}

std::array<qint64, 9> InputChannels(Station& station) {
    const auto& values = station.comm.Replies<ModuleInterfaceReplies>().InputChannelValues;
    std::array<qint64, 9> channels{};
    // Reply index 0 goes to channel 1, up to index 7 to channel 8; channel 0 stays 0.
    for (int n = 1; n <= 8; ++n) channels[size_t(n)] = values[size_t(n - 1)];
    return channels;
}

QString ModuleState3(Station& station) {
    return QString::fromLatin1(station.comm.Replies<DataModuleReplies>().ModuleState3);
}

}  // namespace familyreplies
