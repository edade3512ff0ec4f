#pragma once
#include "devices/DataPanelSettings.h"
#include "devices/ui/PanelListsPart.h"
#include <QDialog>
#include <array>

class QCheckBox;
class QPushButton;
class Station;

// "Panel  VASK": the data panel's settings. Renders DataPanelSettings and forwards the
// boxes, lists and buttons to it; of the per-panel controls only index 1 is used.
class frm_panelS : public QDialog {
    Q_OBJECT
public:
    explicit frm_panelS(Station& station, QWidget* parent = nullptr);

    DataPanelSettings& Settings() { return settings_; }

    PanelListsPart part;
    QCheckBox* Check1 = nullptr;
    std::array<QPushButton*, 2> Command1{};

private:
    void ShowList(int select = -1);

    DataPanelSettings settings_;
};
