#include "comm/OtherStationConfig.h"
#include "common/StationFolder.h"
#include "setup/ProbeConfigFile.h"

namespace comm {

ServedFile ReadOtherStationConfig(Station& station, const QString& folder) {
    return ReadOtherStationFile(station, folder, QLatin1String(StationFolder::ProbeConfig),
                                probeconfig::LargestStationFile);
}

QString WhyConfigNotRead(ServedRead result) {
    switch (result) {
    case ServedRead::Missing: return QStringLiteral(" nenalezen");
    case ServedRead::Unreadable: return QStringLiteral(" nelze přečíst");
    case ServedRead::TooLarge: return QStringLiteral(" je větší než 1 MiB");
    case ServedRead::NotBack: return QStringLiteral(" neodpovídá");
    case ServedRead::Read: break;
    }
    return {};
}

}  // namespace comm
