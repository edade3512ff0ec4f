// Feeds outside bytes to the readers of the display panels' files, "PANEL.CFG" and
// "PANEL_S.CFG", and the channel lines of the first to the configuration block.
// Input: [reader] then the file's bytes.
//
// Beyond "no crash": a file read whole, written again by its writer, reads back whole to the
// same values; a data panel never counts more lines than it has; a block that is built holds
// 16 records of 25 bytes.
#include "FuzzSupport.h"
#include "devices/DataPanelFile.h"
#include "devices/PanelConfigBlock.h"
#include "devices/PanelFile.h"
#include "common/Cp1250.h"
#include <cstdio>
#include <cstdlib>

namespace {

using Harness = fuzzsupport::FuzzStation;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "panel_files_fuzz: %s\n", what);
    std::abort();
}

// A text as the file keeps it: a character the code page lacks is written as "?".
QString Stored(const QString& text) { return cp1250::Decode(cp1250::Encode(text)); }

bool SamePanel(const PanelRecord& a, const PanelRecord& b, int lines) {
    if (Stored(a.Name) != b.Name || a.Address != b.Address || Stored(a.Port) != b.Port ||
        a.StatusToUB8 != b.StatusToUB8)
        return false;
    for (int k = 1; k <= lines; ++k)
        if (Stored(a.Lines[size_t(k)]) != b.Lines[size_t(k)]) return false;
    return true;
}

void Panels(Harness& h, QByteArrayView bytes) {
    h.station.panels = PanelTables{};
    h.Put("PANEL.CFG", bytes);
    const bool whole = LoadPanelTable(h.station).isEmpty();
    QStringList entries;
    for (int ch = 1; ch <= PanelTables::ChannelCount; ++ch) entries << h.station.panels.Panels[1].Lines[size_t(ch)];
    QString error;
    if (const auto block = panelconfig::BuildPanelConfigBlock(h.station.setupGrid, entries, &error))
        Check(block->size() == 400, "a block of other than 16 records");
    if (!whole) return;
    const PanelTables read = h.station.panels;
    Check(SavePanelTable(h.station).isEmpty(), "the panels read cannot be written");
    h.station.panels = PanelTables{};
    Check(LoadPanelTable(h.station).isEmpty(), "the written panel file does not read whole");
    for (int n = 1; n <= PanelTables::PanelCount; ++n)
        Check(SamePanel(read.Panels[size_t(n)], h.station.panels.Panels[size_t(n)], PanelTables::ChannelCount),
              "a panel changed by a round trip");
}

void DataPanel(Harness& h, QByteArrayView bytes) {
    h.station.panels = PanelTables{};
    h.Put("PANEL_S.CFG", bytes);
    const bool whole = LoadDataPanelTable(h.station).isEmpty();
    const PanelTables read = h.station.panels;
    Check(read.DataPanelLineCount >= 0 && read.DataPanelLineCount <= PanelRecord::LineCapacity,
          "line count out of range");
    if (!whole) return;
    Check(SaveDataPanelTable(h.station).isEmpty(), "the data panel read cannot be written");
    h.station.panels = PanelTables{};
    Check(LoadDataPanelTable(h.station).isEmpty(), "the written data panel file does not read whole");
    const PanelTables& again = h.station.panels;
    Check(again.DataPanelLineCount == read.DataPanelLineCount &&
              again.DataPanelSendEnabled == read.DataPanelSendEnabled &&
              SamePanel(read.DataPanel, again.DataPanel, read.DataPanelLineCount),
          "the data panel changed by a round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* h = new Harness;
    if (size < 1) return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] % 2 == 0) Panels(*h, bytes);
    else DataPanel(*h, bytes);
    return 0;
}
