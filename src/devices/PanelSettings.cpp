/*
 * Backs the panel window: it loads the four panels from the panel table into editable tabs, writes
 * them back, and sends service commands to one panel. Each command first runs SelectPanel, which
 * points the shared request link at the panel's saved table entry and sets PanelAddress from the
 * tab's box. The command is then sent through PanelRequest. tabs_ has a slot 0, but only slots
 * 1..4 are used.
 */
#include "devices/PanelSettings.h"
#include "comm/Wait.h"
#include "common/Numbers.h"
#include "devices/PanelConfigBlock.h"
#include "devices/PanelFile.h"
#include "devices/PanelLink.h"
#include "devices/PanelRecordDownload.h"
#include "devices/ProbeListEdit.h"
#include "shell/Station.h"
#include <QFile>

namespace {
constexpr double WritePauseSeconds = 0.2;
}

PanelSettings::PanelSettings(Station& station) : station_(station) {}

void PanelSettings::Load() {
    probeList_ = probelist::NamedProbes(station_);
    portItems_ = probelist::ConnectionTexts(station_);
    // The probe and port lists are filled first, so they exist even when there is no panel file
    // and the tabs stay empty.
    if (!QFile::exists(station_.folder.File(StationFolder::Panels))) return;
    // A file that breaks off leaves the tabs after the fault as the table held them.
    LoadPanelTable(station_);
    for (int n = 1; n <= PanelTables::PanelCount; ++n) {
        const PanelRecord& p = station_.panels.Panels[size_t(n)];
        Tab& t = tabs_[size_t(n)];
        t.Name = p.Name;
        t.Address = QString::number(p.Address);
        t.Port = p.Port;
        QStringList lines;
        for (int ch = 1; ch <= PanelTables::ChannelCount; ++ch) lines << p.Lines[size_t(ch)];
        // The tab lists only the chosen probes: "?" and empty channel lines are dropped here, and
        // Save pads them back.
        t.Probes = probelist::ShownLines(lines);
        t.StatusToUB8 = p.StatusToUB8 != 0;
    }
}

// tabs_.at throws for n outside 0..4. AddAll appends the whole list again, so a second click lists
// every probe twice.
void PanelSettings::AddAll(int n) { tabs_.at(size_t(n)).Probes += probeList_; }
void PanelSettings::AddOne(int n, int probeIndex) { probelist::AddOne(tabs_.at(size_t(n)).Probes, probeList_, probeIndex); }
int PanelSettings::RemoveOne(int n, int index) { return probelist::RemoveOne(tabs_.at(size_t(n)).Probes, index); }
void PanelSettings::Clear(int n) { tabs_.at(size_t(n)).Probes.clear(); }

bool PanelSettings::Save() {
    // Every address is checked before any panel is changed, so one bad box leaves the whole table
    // as it was.
    for (int n = 1; n <= PanelTables::PanelCount; ++n)
        if (!probelist::AddressOf(tabs_[size_t(n)].Address)) {
            Tell(Prompt::Icon::Exclamation, QStringLiteral("Panel č.%1: adresa \"%2\" musí být číslo 0 až 255. Nic nebylo uloženo.")
                     .arg(n).arg(tabs_[size_t(n)].Address));
            return false;
        }
    for (int n = 1; n <= PanelTables::PanelCount; ++n) {
        const Tab& t = tabs_[size_t(n)];
        PanelRecord& p = station_.panels.Panels[size_t(n)];
        p.Name = t.Name;
        p.Address = std::uint8_t(*probelist::AddressOf(t.Address));
        p.Port = t.Port;
        for (int ch = 1; ch <= PanelTables::ChannelCount; ++ch)
            p.Lines[size_t(ch)] = ch <= t.Probes.size() ? t.Probes[ch - 1] : QStringLiteral("?");
        p.StatusToUB8 = t.StatusToUB8 ? 1 : 0;
    }
    // The panel table already holds the tabs at this point, so a file that cannot be written
    // leaves memory and file differing.
    if (QString e = SavePanelTable(station_); !e.isEmpty()) {
        Tell(Prompt::Icon::Critical, e);
        return false;
    }
    return true;
}

bool PanelSettings::SelectPanel(int n) {
    const std::optional<int> address = probelist::AddressOf(tabs_.at(size_t(n)).Address);
    if (!address) {
        Tell(Prompt::Icon::Exclamation, QStringLiteral("Adresa panelu \"%1\" musí být číslo 0 až 255.").arg(tabs_[size_t(n)].Address));
        return false;
    }
    // The link comes from the saved table entry, not from the tab's port box, so an edited port
    // counts only after Save.
    SelectPanelLink(station_, station_.panels.Panels[size_t(n)]);
    station_.devices.PanelAddress = std::int16_t(*address);
    return true;
}

void PanelSettings::Simple(int n, const char* command, const QString& statusText) {
    if (!SelectPanel(n)) return;
    QByteArray answer;
    PanelRequest(station_, command, answer, statusText);
}

void PanelSettings::ReadConfiguration(int n) {
    if (!SelectPanel(n)) return;
    station_.status.SetPanelText(1, QStringLiteral("Probíhá čtení konfigurace z panelu s adresou %1")
                                        .arg(station_.devices.PanelAddress));
    for (int ch = 1; ch <= PanelTables::ChannelCount; ++ch) {
        // Each request carries the channel number 1..16 as its single byte; the answer is not kept
        // here.
        QByteArray answer(1, char(ch));
        PanelRequest(station_, "R_HUR16", answer, QStringLiteral("CFG zobrazovacího panelu"));
    }
}

void PanelSettings::WriteConfiguration(int n) {
    if (!SelectPanel(n)) return;
    // The period is sent to the panel as one byte after each record, so a period of 600 s is
    // refused while 255 s passes.
    const auto period = numbers::ToByte(station_.cycle.DataPeriod);
    if (!period) {
        Tell(Prompt::Icon::Exclamation, QStringLiteral("Perioda dat %1 s se nevejde do jednoho bajtu (0 až 255 s), panel nelze nakonfigurovat.")
                 .arg(station_.cycle.DataPeriod));
        return;
    }
    QString error;
    const std::optional<QByteArray> block =
        panelconfig::BuildPanelConfigBlock(station_.setupGrid, tabs_[size_t(n)].Probes, &error);
    // A failed build shows its own error first and then the critical box below.
    if (!block) Tell(Prompt::Icon::None, error);
    // The panel takes the block record by record: a block of any other length would put
    // every channel after the fault out of place.
    if (!block || block->size() % panelconfig::RecordLength != 0) {
        // This one box carries the program's name as its title.
        station_.prompt.Tell(Prompt::Icon::Critical, QStringLiteral("ZOLT"),
                             QStringLiteral("Něco se nepovedlo, panel nelze nakonfigurovat."));
        return;
    }
    const qint16 address = station_.devices.PanelAddress;
    for (int ch = 1; ch <= panelconfig::ChannelCount; ++ch) {
        station_.status.SetPanelText(1, QStringLiteral("Probíhá zápis konfigurace do panelu s adresou %1").arg(address));
        // Each request is one record of the block plus the period byte.
        QByteArray answer = block->mid((ch - 1) * panelconfig::RecordLength, panelconfig::RecordLength) + char(*period);
        PanelRequest(station_, "W_HUR16", answer, QStringLiteral("Data pro zobrazovací panel"));
        WaitSeconds(station_, WritePauseSeconds);
    }
    station_.status.SetPanelText(1, QStringLiteral("PANEL s adresou %1 je nakonfigurován.").arg(address));
}

void PanelSettings::DeviceCode(int n) { Simple(n, "C", QStringLiteral("Kód zařízení")); }
void PanelSettings::RecordCount(int n) { Simple(n, "z_HUR16", QStringLiteral("Počet záznamů v HUR16")); }

void PanelSettings::ReadRecords(int n) {
    if (!SelectPanel(n)) return;
    // Only a non-empty text, which means a failure, is shown; a panel with nothing to download
    // passes silently.
    if (QString e = DownloadPanelRecords(station_, station_.panels.Panels[size_t(n)]); !e.isEmpty()) Tell(Prompt::Icon::Exclamation, e);
}

void PanelSettings::ClearRecords(int n) {
    if (!SelectPanel(n)) return;
    // Declining the question sends nothing.
    if (!station_.prompt.Ask(QStringLiteral("Dotaz"), QStringLiteral("Chcete vymazat záznamy z panelu HUR16 ?"))) return;
    station_.comm.FrameValues[1] = 0;
    station_.comm.FrameValues[2] = 0;
    QByteArray answer;
    PanelRequest(station_, "Z_HUR16", answer, QStringLiteral("Nulování záznamů v modulu HUR16"));
}

void PanelSettings::ReadClock(int n) { Simple(n, "H_HUR16", QStringLiteral("Čtení reálného času z modulu HUR16")); }
void PanelSettings::SetClock(int n) { Simple(n, "Hn_HUR16", QStringLiteral("Nastavení reálného času do modulu HUR16")); }
void PanelSettings::MasterMode(int n) { Simple(n, "X_HUR16", QStringLiteral("Nastavení modu MASTER modulu HUR16")); }

void PanelSettings::Tell(Prompt::Icon icon, const QString& text) {
    station_.prompt.Tell(icon, Prompt::WarningTitle(), text);
}
