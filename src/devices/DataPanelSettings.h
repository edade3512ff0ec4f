#pragma once
#include "common/Prompt.h"
#include <QString>
#include <QStringList>

class Station;

// What frm_panelS edits: the data panel's name, address, port, probe list and send switch,
// saved as "PANEL_S.CFG". It sends nothing to any device.
class DataPanelSettings {
public:
    explicit DataPanelSettings(Station& station) : station_(station) {}

    // The probe list and port items, the first port selected, then "PANEL_S.CFG" when it
    // exists; without it the boxes keep "Panel VASK" and "100".
    void Load();

    const QStringList& ProbeList() const { return probeList_; }
    const QStringList& PortItems() const { return portItems_; }

    QString Name = QStringLiteral("Panel VASK");
    QString Address = QStringLiteral("100");
    QString Port;
    QStringList Probes;  // line 1 first
    bool SendEnabled = false;

    void AddAll();                  // the list becomes every probe, once
    void AddOne(int probeIndex);    // the selected probe (-1: none)
    int RemoveOne(int index);       // returns the entry to select, -1 for none
    void Clear();

    // "&Ok": into the data panel table and "PANEL_S.CFG"; false (and a message) when the
    // address does not fit, more than 64 probes are listed or the file cannot be written.
    bool Save();

private:
    void Tell(Prompt::Icon icon, const QString& text);

    Station& station_;
    QStringList probeList_;
    QStringList portItems_;
};
