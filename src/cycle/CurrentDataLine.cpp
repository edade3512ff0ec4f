/*
 * Builds the one published line of cycle time, status characters and slot values, and replaces the
 * current-data file with it.
 */
#include "cycle/CurrentDataLine.h"
#include "common/DateTexts.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "common/StationFolder.h"

namespace currentdata {

namespace {
constexpr int SlotCount = 64;
}

QString CurrentDataLine(const QDateTime& cycleTime, const QString& probeStatus,
                        std::span<const double> values) {
    QString line;
    // 12 characters per value leave room for a minus sign, so the line never has to grow.
    line.reserve(19 + SlotCount + SlotCount * 12);
    line += datetexts::DateTime(cycleTime);
    // "12" becomes "12" followed by 62 zeros, and a text longer than 64 characters is cut.
    line += probeStatus.left(SlotCount).leftJustified(SlotCount, QLatin1Char('0'));
    for (int slot = 1; slot <= SlotCount; ++slot) {
        // Slots beyond the given values publish 0.
        const double value = slot <= static_cast<int>(values.size()) ? values[slot - 1] : 0.0;
        line += QLatin1Char('|');
        line += numbers::FormatExp4(value);
    }
    return line;
}

bool WriteCurrentDataFile(const StationFolder& folder, const QString& line, QString* error) {
    // Replace whichever letter case is there, so a reader never finds a stale twin.
    const QString path =
        StationFolder::FindCaseInsensitive(folder.Root(), StationFolder::CurrentData);
    return linefile::Write(path, {line}, linefile::LastLine::Terminated, error);
}

}  // namespace currentdata
