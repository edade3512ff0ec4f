/*
 * Holds the data panel settings as plain fields for the form. Load fills the probe and port
 * choices, then takes the fields from the table after reading the file when it exists. The list
 * edits go to probelist. Save checks the address and the probe count, copies the fields into the
 * table, writes the file, and reports any problem through the station's prompt.
 */
#include "devices/DataPanelSettings.h"
#include "devices/DataPanelFile.h"
#include "devices/ProbeListEdit.h"
#include "shell/Station.h"
#include <QFile>

void DataPanelSettings::Load() {
    probeList_ = probelist::NamedProbes(station_);
    portItems_ = probelist::ConnectionTexts(station_);
    // The first port is the default; a file's port replaces it below.
    if (!portItems_.isEmpty()) Port = portItems_.first();
    // Without the file, nothing is read and Name and Address keep their defaults.
    if (!QFile::exists(station_.folder.File(StationFolder::DataPanel))) return;
    LoadDataPanelTable(station_);
    const PanelTables& t = station_.panels;
    Name = t.DataPanel.Name;
    Address = QString::number(t.DataPanel.Address);
    Port = t.DataPanel.Port;
    QStringList lines;
    for (int k = 1; k <= t.DataPanelLineCount; ++k) lines << t.DataPanel.Lines[size_t(k)];
    Probes = probelist::ShownLines(lines);
    SendEnabled = t.DataPanelSendEnabled;
}

void DataPanelSettings::AddAll() { Probes = probeList_; }
void DataPanelSettings::AddOne(int probeIndex) { probelist::AddOne(Probes, probeList_, probeIndex); }
int DataPanelSettings::RemoveOne(int index) { return probelist::RemoveOne(Probes, index); }
void DataPanelSettings::Clear() { Probes.clear(); }

bool DataPanelSettings::Save() {
    const std::optional<int> address = probelist::AddressOf(Address);
    if (!address) {
        Tell(Prompt::Icon::Exclamation, QStringLiteral("Adresa \"%1\" musí být číslo 0 až 255. Nic nebylo uloženo.").arg(Address));
        return false;
    }
    // Both checks come before the table is touched, so a refusal leaves the table and the file as
    // they were.
    if (Probes.size() > PanelRecord::LineCapacity) {
        Tell(Prompt::Icon::Exclamation, QStringLiteral("Panel zobrazí nejvýše %1 sond, vybráno je %2. Nic nebylo uloženo.")
                 .arg(PanelRecord::LineCapacity).arg(Probes.size()));
        return false;
    }
    PanelTables& t = station_.panels;
    t.DataPanel.Name = Name;
    t.DataPanel.Address = std::uint8_t(*address);
    t.DataPanel.Port = Port;
    for (int k = 1; k <= PanelRecord::LineCapacity; ++k)
        t.DataPanel.Lines[size_t(k)] = k <= Probes.size() ? Probes[k - 1] : QString();
    t.DataPanelLineCount = std::int16_t(Probes.size());
    t.DataPanelSendEnabled = SendEnabled;
    // A write failure comes after the table in memory has already taken the new values.
    if (QString e = SaveDataPanelTable(station_); !e.isEmpty()) {
        Tell(Prompt::Icon::Critical, e);
        return false;
    }
    return true;
}

void DataPanelSettings::Tell(Prompt::Icon icon, const QString& text) {
    // Exclamation and critical messages both use the warning title.
    station_.prompt.Tell(icon, Prompt::WarningTitle(), text);
}
