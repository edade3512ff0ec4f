#pragma once
#include "common/Prompt.h"
#include <QString>
#include <QStringList>
#include <array>

class Station;

// What frm_panel edits and does: the four panels' boxes and lists (tab n = 1..4), the probe
// list they are chosen from, saving "PANEL.CFG" and the service commands sent to the panel
// of the selected tab. Every command takes the link from the saved settings and the address
// from the tab's box as it stands; an address outside 0..255 is refused with a message and
// nothing is sent.
class PanelSettings {
public:
    struct Tab {
        QString Name;
        QString Address;  // the box's text
        QString Port;
        QStringList Probes;  // channel 1 first; more than 16 may be listed, 16 are used
        bool StatusToUB8 = false;
    };

    explicit PanelSettings(Station& station);

    // Fills the probe list and the port items, then the tabs from "PANEL.CFG" when it exists.
    void Load();

    const QStringList& ProbeList() const { return probeList_; }
    const QStringList& PortItems() const { return portItems_; }
    Tab& operator[](int n) { return tabs_.at(size_t(n)); }
    const Tab& operator[](int n) const { return tabs_.at(size_t(n)); }

    void AddAll(int n);                 // every probe, after what is listed
    void AddOne(int n, int probeIndex);  // the selected probe (-1: none)
    int RemoveOne(int n, int index);     // returns the entry to select, -1 for none
    void Clear(int n);

    // "&Ok": the tabs into the panel table and "PANEL.CFG"; false (and a message) when an
    // address does not fit or the file cannot be written.
    bool Save();

    // The service commands of tab n.
    void ReadConfiguration(int n);   // "Čti HUR16 cfg"
    void WriteConfiguration(int n);  // "Nastav HUR16 CFG"
    void DeviceCode(int n);          // "Kód  panelu"
    void RecordCount(int n);         // "Počet záznamů"
    void ReadRecords(int n);         // "Čtií záznamy"
    void ClearRecords(int n);        // "Vymaž záznamy", after asking
    void ReadClock(int n);           // "Čti čas"
    void SetClock(int n);            // "Nastav čas"
    void MasterMode(int n);          // "Mód MASTER"

private:
    bool SelectPanel(int n);
    void Simple(int n, const char* command, const QString& statusText);
    void Tell(Prompt::Icon icon, const QString& text);

    Station& station_;
    QStringList probeList_;
    QStringList portItems_;
    std::array<Tab, 5> tabs_{};
};
