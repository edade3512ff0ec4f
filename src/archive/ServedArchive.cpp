#include "archive/ServedArchive.h"
#include "archive/ArchiveDbFiles.h"
#include "comm/OtherStationFiles.h"
#include "comm/ServedFolder.h"
#include "setup/ProbeRecord.h"
#include <QRegularExpression>
#include <optional>

namespace servedarchive {

namespace {
// The other station's slot: the last two characters of the probe's configuration.
std::optional<int> ServerSlotOf(const QString& configuration) {
    static const QRegularExpression twoDigits(QStringLiteral("^[0-9]{2}$"));
    const QString digits = configuration.right(2);
    if (!twoDigits.match(digits).hasMatch()) return std::nullopt;
    return digits.toInt();
}
}  // namespace

YearImage YearReader::Read(const ProbeRecord& probe, int slot, int year) {
    YearImage image;
    const std::optional<int> serverSlot = ServerSlotOf(probe.Configuration);
    if (!serverSlot) {
        image.error = QStringLiteral("konfigurace sondy %1 nekončí číslem sondy vzdálené stanice").arg(slot);
        return image;
    }
    const QString folder = comm::ServedFolderOf(probe.Connection);
    const QString inYear = archivefiles::YearFolderName(year) + u'/';
    const QString name = inYear + archivefiles::DbFileName(*serverSlot, year);
    comm::ServedFile file{comm::ServedRead::NotBack, folder + u'/' + name, {}};
    if (!silent_.contains(folder)) {
        file = comm::ReadOtherStationFile(station_, folder, name, LargestDatabase, ReadLimitMs);
        if (file.result == comm::ServedRead::Missing) {
            comm::ServedFile legacy = comm::ReadOtherStationFile(
                station_, folder, inYear + archivefiles::LegacyDbFileName(*serverSlot, year), LargestDatabase, ReadLimitMs);
            if (legacy.result != comm::ServedRead::Missing) file = std::move(legacy);
        }
        if (file.result == comm::ServedRead::NotBack) silent_.insert(folder);
    }
    image.path = file.path;
    if (file.result == comm::ServedRead::Read)
        image.bytes = std::move(file.bytes);
    else
        image.error = file.path + comm::WhyNotRead(file.result, LargestDatabase);
    return image;
}

}  // namespace servedarchive
