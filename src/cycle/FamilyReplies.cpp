#include "cycle/FamilyReplies.h"
#include "shell/Station.h"

namespace familyreplies {

std::optional<quint8> TakeGmStatus(Station&) { return std::nullopt; }
double SamplerFlow(Station&) { return 0; }
double StackFlow(Station&) { return 0; }
AerosolAnswer Aerosol(Station&) { return {}; }
void ClearAerosol(Station&) {}
SpectroCounts Spectro(Station&) { return {}; }
double RadonActivity(Station& station) { return station.archive.RecordValue; }
std::array<qint64, 9> InputChannels(Station&) {
    std::array<qint64, 9> none{};
    none.fill(-1);
    return none;
}
QString ModuleState3(Station&) { return QStringLiteral("2222222222222222"); }

}  // namespace familyreplies
