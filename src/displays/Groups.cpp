/*
 * Keeps the two probe groups in DIDU.SKU, one value per line. Each group is its name, map file and
 * member count, then three lines per member (probe, X, Y), then the reference width and height,
 * with group 2 after group 1. ReadGroup fills each GroupRecord in place from a LineReader.
 * WriteGroups first converts positions to each map window's present size, then writes the same
 * order.
 */
#include "displays/Groups.h"
#include "common/AtomicFile.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "displays/MapWindows.h"
#include "shell/Station.h"
#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Holds a reference to the lines, so they must outlive the reader. Number gives no value when the
// lines are used up or convert rejects the leading number, and the line is consumed either way.
class LineReader {
public:
    explicit LineReader(const QStringList& lines) : lines_(lines) {}
    std::optional<QString> Text() {
        if (next_ >= lines_.size()) return std::nullopt;
        return lines_[next_++];
    }
    template <class Convert>
    auto Number(Convert convert) -> decltype(convert(0.0)) {
        const std::optional<QString> line = Text();
        if (!line) return std::nullopt;
        return convert(numbers::LeadingNumber(*line));
    }

private:
    const QStringList& lines_;
    int next_ = 0;
};

// Fields are written as they are read, so a failure leaves the earlier ones set, and members past
// the new count keep what they held.
QString ReadGroup(LineReader& in, GroupRecord& g) {
    const QString missing = QStringLiteral("DIDU.SKU: soubor je neúplný");
    const QString badNumber = QStringLiteral("DIDU.SKU: chybné číslo");
    auto name = in.Text();
    if (!name) return missing;
    g.Name = *name;
    auto map = in.Text();
    if (!map) return missing;
    g.MapFile = *map;
    auto count = in.Number(numbers::ToInt16);
    if (!count) return missing;
    if (*count > GroupRecord::MemberCapacity)
        return QStringLiteral("DIDU.SKU: více než 64 sond ve skupině");
    g.MemberCount = *count;
    for (int k = 1; k <= g.MemberCount; ++k) {
        GroupMember& m = g.Members[size_t(k)];
        auto probe = in.Number(numbers::ToInt16);
        auto x = in.Number(numbers::ToInt32);
        auto y = in.Number(numbers::ToInt32);
        if (!probe || !x || !y) return badNumber;
        m = {*probe, *x, *y, std::int16_t(k)};
    }
    auto w = in.Number(numbers::ToInt32);
    auto h = in.Number(numbers::ToInt32);
    if (!w || !h) return badNumber;
    g.RefWidth = *w;
    g.RefHeight = *h;
    return {};
}

QString ReadGroups(Station& station, const QString& path) {
    const std::optional<QStringList> lines = linefile::Read(path);
    if (!lines) return QStringLiteral("DIDU.SKU: soubor nelze číst");
    // An empty file leaves the groups and their menu entries as they were.
    if (lines->isEmpty()) return {};  // created empty at an earlier start: no groups yet
    LineReader in(*lines);
    GroupTable& table = station.groups;
    for (int g = 1; g <= 2; ++g) {
        const QString error = ReadGroup(in, table[g]);
        if (!error.isEmpty()) return error;
        // A menu entry is set only after its group is read whole, so a failure in group 2 leaves
        // group 1's entry set.
        table.MenuCaption[size_t(g)] = QString::number(g) + QLatin1Char(' ') + table[g].Name;
        table.MenuEnabled[size_t(g)] = table[g].MemberCount >= 1;
    }
    return {};
}

// Scales in double, so position x newSize cannot overflow, then clamps to the int32 range. For
// example, 300 with a held 600 and a new 800 gives 400, and 5 with a held 2 and a new 1 gives 2.5,
// rounded to 2.
std::int32_t Rescaled(std::int32_t position, std::int32_t newSize, std::int32_t heldSize) {
    if (heldSize == 0) return position;
    const double scaled = numbers::RoundHalfEven(double(position) * newSize / heldSize);
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (!std::isfinite(scaled)) return position;
    return std::int32_t(std::clamp(scaled, lo, hi));
}

QString WriteGroups(Station& station, const QString& path) {
    QStringList lines;
    for (int g = 1; g <= 2; ++g) {
        if (station.displays.MapHost) station.displays.MapHost->EnsureMapOpen(g);
        ConvertGroupToMapWindow(station, g);
        GroupRecord& r = station.groups[g];
        lines << r.Name << r.MapFile << numbers::PrintInteger(r.MemberCount);
        // The capacity bound keeps the loop inside Members whatever MemberCount holds, and Ordinal
        // is renumbered to the entry's position.
        for (int k = 1; k <= r.MemberCount && k <= GroupRecord::MemberCapacity; ++k) {
            GroupMember& m = r.Members[size_t(k)];
            m.Ordinal = std::int16_t(k);
            lines << numbers::PrintInteger(m.ProbeNumber) << numbers::PrintInteger(m.X)
                  << numbers::PrintInteger(m.Y);
        }
        lines << numbers::PrintInteger(r.RefWidth) << numbers::PrintInteger(r.RefHeight);
    }
    QString error;
    if (!linefile::Write(path, lines, linefile::LastLine::Terminated, &error))
        return QStringLiteral("DIDU.SKU: ") + error;
    return {};
}

}  // namespace

void ConvertGroupToReference(GroupRecord& group, std::int32_t width, std::int32_t height) {
    for (int k = 1; k <= group.MemberCount && k <= GroupRecord::MemberCapacity; ++k) {
        GroupMember& m = group.Members[size_t(k)];
        // Rescaled reads the held RefWidth and RefHeight, so they are replaced only after every
        // member is converted.
        m.X = Rescaled(m.X, width, group.RefWidth);
        m.Y = Rescaled(m.Y, height, group.RefHeight);
    }
    group.RefWidth = width;
    group.RefHeight = height;
}

void ConvertGroupToMapWindow(Station& station, int g) {
    const MapModel& map = station.displays.Maps.at(size_t(g));
    if (!map.Open || map.Minimized) return;
    const auto width = numbers::ToInt32(map.InnerWidth);
    const auto height = numbers::ToInt32(map.InnerHeight);
    // When either inner size gives no int32, the group keeps its held size and positions.
    if (!width || !height) return;
    ConvertGroupToReference(station.groups[g], *width, *height);
}

QString LoadSaveGroups(Station& station, int mode) {
    const QString path =
        StationFolder::FindCaseInsensitive(station.folder.Root(), StationFolder::Groups);
    if (mode == 0) {
        if (!QFile::exists(path)) {
            QString error;
            if (!SaveAtomically(path, {}, &error)) return QStringLiteral("DIDU.SKU: ") + error;
            return {};
        }
        return ReadGroups(station, path);
    }
    if (mode == 1) return WriteGroups(station, path);
    return {};
}
