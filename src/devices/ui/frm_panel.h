#pragma once
#include "devices/PanelSettings.h"
#include "devices/ui/PanelListsPart.h"
#include <QDialog>
#include <array>

class QCheckBox;
class QPushButton;
class QTabBar;
class Station;

// "QN-HU32 konfigurace": the four display panels, one tab each. Renders PanelSettings and
// forwards the boxes, lists and buttons to it.
class frm_panel : public QDialog {
    Q_OBJECT
public:
    explicit frm_panel(Station& station, QWidget* parent = nullptr);

    PanelSettings& Settings() { return settings_; }

    QTabBar* TabStrip1 = nullptr;
    PanelListsPart part;
    std::array<QCheckBox*, 5> Check1{};
    std::array<QPushButton*, 11> Command1{};

private:
    int Tab() const;
    void ShowTab(int n);
    void ShowLists(int n, int select = -1);
    void Run(void (PanelSettings::*command)(int));
    void OnOk();

    PanelSettings settings_;
};
