#include "comm/RemoteProbeSettings.h"
#include "comm/OtherStationConfig.h"
#include "comm/ServedFolder.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "common/StationFolder.h"
#include "setup/ProbeConfigFile.h"
#include "setup/ProbeGrid.h"
#include "setup/ProbeTableFill.h"
#include "shell/Station.h"
#include <QFile>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

namespace {

constexpr int ServedBlocks = 64;
const QLatin1String ImportedMark(" - FILE:K");

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One server's "DIDU.CFG" as a grid, or why it cannot be used.
struct ServerConfig {
    std::unique_ptr<ProbeGrid> grid;  // null: skipped or unusable
    QString path;
    QString problem;
};

// The server's folder is usually a network mount: read off the station's thread, so that a
// mount whose server went away leaves its probes as they are instead of holding the station.
ServerConfig ReadServerConfig(Station& station, const QString& folder, const QByteArray& localBytes) {
    ServerConfig out;
    const comm::ServedFile served = comm::ReadOtherStationConfig(station, folder);
    out.path = served.path;
    if (served.result != comm::ServedRead::Read) {
        out.problem = out.path + comm::WhyNotRead(served.result, probeconfig::LargestStationFile);
        return out;
    }
    const QByteArray& bytes = served.bytes;
    // The same file as the station's own (a server sharing into this station's folder, or
    // a copy): nothing to take.
    if (bytes == localBytes) return out;
    const QStringList lines = linefile::Lines(bytes);
    if (lines.size() < ServedBlocks * probeconfig::LinesPerBlock) {
        out.problem = out.path + QStringLiteral(" je neúplný");
        return out;
    }
    out.grid = std::make_unique<ProbeGrid>();
    probeconfig::ApplyLines(lines, *out.grid);
    return out;
}

// The server's slot a probe shows: the number after " - FILE:K" in its "Konfigurace".
std::optional<int> ServedBlockOf(const QString& configuration) {
    const qsizetype mark = configuration.lastIndexOf(ImportedMark);
    if (mark < 0) return std::nullopt;
    const auto block =
        numbers::ToInt32(numbers::LeadingNumber(QStringView(configuration).mid(mark + ImportedMark.size())));
    if (!block || *block < 1 || *block > ServedBlocks) return std::nullopt;
    return *block;
}

void CopyDisplaySettings(const ProbeRecord& from, ProbeRecord& to) {
    to.NormalPeriod = from.NormalPeriod;
    to.AlarmPeriod = from.AlarmPeriod;
    to.Unit = from.Unit;
    to.RangeMin = from.RangeMin;
    to.RangeMax = from.RangeMax;
    to.Alarm1 = from.Alarm1;
    to.Alarm2 = from.Alarm2;
    to.Alarm3 = from.Alarm3;
    to.Name = from.Name;
    to.Background = from.Background;
}

}  // namespace

QString ImportRemoteProbeSettings(Station& station) {
    const QByteArray localBytes = FileBytes(StationFolder::FindCaseInsensitive(
        station.folder.Root(), QLatin1String(StationFolder::ProbeConfig)));
    std::map<QString, ServerConfig> servers;
    QStringList problems;
    const int last = std::min<int>(station.probes.ProbeSlotCount, ProbeTable::FilledSlots);
    for (int slot = 1; slot <= last; ++slot) {
        ProbeRecord& probe = station.probes[slot];
        if (!probe.Connection.startsWith(QLatin1String("FILE"))) continue;
        const QString folder = comm::ServedFolderOf(probe.Connection);
        auto it = servers.find(folder);
        if (it == servers.end()) {
            it = servers.emplace(folder, ReadServerConfig(station, folder, localBytes)).first;
            if (!it->second.problem.isEmpty()) problems << it->second.problem;
        }
        const ServerConfig& server = it->second;
        if (!server.grid) continue;
        const std::optional<int> block = ServedBlockOf(probe.Configuration);
        if (!block) continue;
        const RowResult remote = RecordFromRow(*server.grid, *block);
        if (remote.record.Type != probe.Type) continue;
        if (!remote.badColumn.isEmpty()) {
            problems << QStringLiteral("%1: blok %2 (\"%3\")").arg(server.path).arg(*block).arg(remote.badColumn);
            continue;
        }
        CopyDisplaySettings(remote.record, probe);
    }
    if (problems.isEmpty()) return {};
    return QStringLiteral("Nastavení sond ze servru nelze převzít: ") + problems.join(QStringLiteral(", "));
}
