/*
 * Loads the panel tables from the station folder's panel files into station.panels. Each loader
 * reads its file whole into a Lines cursor and consumes it in a fixed order, with ReadHead taking
 * each panel's name, address and port. A missing file counts as success and returns an empty text.
 * Any other failure returns the reason for the banner. Values reach the station table only after a
 * whole panel has been read.
 */
#include "devices/PanelFiles.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <QFile>
#include <optional>

namespace {

class Lines {
public:
    explicit Lines(QStringList lines) : lines_(std::move(lines)) {}
    std::optional<QString> Next() {
        if (next_ >= lines_.size()) return std::nullopt;
        return lines_[next_++];
    }

private:
    QStringList lines_;
    int next_ = 0;
};

QString Incomplete(const char* file) { return QString::fromLatin1(file) + QStringLiteral(": soubor je neúplný"); }
QString BadNumber(const char* file) { return QString::fromLatin1(file) + QStringLiteral(": chybné číslo"); }

// Name, address and port of a panel; false when a line is missing or the address is no byte.
QString ReadHead(Lines& in, PanelRecord& p, const char* file) {
    auto name = in.Next();
    auto address = in.Next();
    auto port = in.Next();
    // All three lines are taken before any check, so a short file reports incomplete before the
    // address is looked at.
    if (!name || !address || !port) return Incomplete(file);
    const auto byte = numbers::ToByte(numbers::LeadingNumber(*address));
    if (!byte) return BadNumber(file);
    p.Name = *name;
    p.Address = *byte;
    p.Port = *port;
    return {};
}

}  // namespace

QString CheckPanelsAndDownloadRecords(Station& station) {
    // Asking the panels and offering their stored records needs the panel service; a
    // station without panels has nothing to check.
    Q_UNUSED(station);
    return {};
}

QString LoadPanelTable(Station& station) {
    const char* file = StationFolder::Panels;
    const QString path = station.folder.File(file);
    if (!QFile::exists(path)) return {};
    const std::optional<QStringList> lines = linefile::Read(path);
    if (!lines) return QString::fromLatin1(file) + QStringLiteral(": soubor nelze číst");
    Lines in(*lines);
    // Each block is 3 head lines, 16 channel lines and the forwarding line, 20 in all; slot 0
    // stays unused.
    for (int i = 1; i <= PanelTables::PanelCount; ++i) {
        PanelRecord p;
        if (QString e = ReadHead(in, p, file); !e.isEmpty()) return e;
        for (int c = 0; c < PanelTables::ChannelCount; ++c) {
            auto line = in.Next();
            if (!line) return Incomplete(file);
            p.ChannelLines << *line;
        }
        auto forwarding = in.Next();
        if (!forwarding) return Incomplete(file);
        const auto byte = numbers::ToByte(numbers::LeadingNumber(*forwarding));
        if (!byte) return BadNumber(file);
        p.StatusForwarding = *byte;
        // A panel is stored only after its whole block is read, so a failure in panel 3 keeps
        // panels 1 and 2 as read and leaves 3 and 4 as they were.
        station.panels.Panels[size_t(i)] = p;
    }
    return {};
}

QString LoadDataPanelTable(Station& station) {
    const char* file = StationFolder::DataPanel;
    const QString path = station.folder.File(file);
    if (!QFile::exists(path)) return {};
    const std::optional<QStringList> lines = linefile::Read(path);
    if (!lines) return QString::fromLatin1(file) + QStringLiteral(": soubor nelze číst");
    Lines in(*lines);
    PanelTables& t = station.panels;
    PanelRecord p;
    if (QString e = ReadHead(in, p, file); !e.isEmpty()) return e;
    auto countLine = in.Next();
    if (!countLine) return Incomplete(file);
    const auto count = numbers::ToInt16(numbers::LeadingNumber(*countLine));
    // The count must be between 0 and the file's total line count; anything else is refused as a
    // bad number.
    if (!count || *count < 0 || *count > lines->size()) return BadNumber(file);
    for (int k = 0; k < *count; ++k) {
        auto line = in.Next();
        if (!line) return Incomplete(file);
        p.ChannelLines << *line;
    }
    // The data panel and its count are stored before the send switch is read, so a file that lacks
    // only that last line still updates them.
    t.DataPanel = p;
    t.DataPanelLineCount = *count;
    if (auto last = in.Next()) {
        const std::optional<double> v = numbers::ParseNumber(*last);
        if (v == 1.0) t.DataPanelSendEnabled = true;
        else if (v == 0.0) t.DataPanelSendEnabled = false;
    } else {
        return Incomplete(file);
    }
    return {};
}
