#include "displays/Groups.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <QFile>
#include <optional>

namespace {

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
    if (lines->isEmpty()) return {};  // created empty at an earlier start: no groups yet
    LineReader in(*lines);
    GroupTable& table = station.groups;
    for (int g = 1; g <= 2; ++g) {
        const QString error = ReadGroup(in, table[g]);
        if (!error.isEmpty()) return error;
        table.MenuCaption[size_t(g)] = QString::number(g) + QLatin1Char(' ') + table[g].Name;
        table.MenuEnabled[size_t(g)] = table[g].MemberCount >= 1;
    }
    return {};
}

QString WriteGroups(Station& station, const QString& path) {
    QStringList lines;
    for (int g = 1; g <= 2; ++g) {
        GroupRecord& r = station.groups[g];
        lines << r.Name << r.MapFile << numbers::PrintInteger(r.MemberCount);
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

QString LoadSaveGroups(Station& station, int mode) {
    const QString path = station.folder.File(StationFolder::Groups);
    if (mode == 0) {
        if (!QFile::exists(path)) {
            QFile empty(path);
            if (!empty.open(QIODevice::WriteOnly)) return QStringLiteral("DIDU.SKU: ") + empty.errorString();
            return {};
        }
        return ReadGroups(station, path);
    }
    if (mode == 1) return WriteGroups(station, path);
    return {};
}
