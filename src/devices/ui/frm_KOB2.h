#pragma once
#include "devices/SpectroProbeSetup.h"

#include <QDialog>
#include <QTimer>
#include <array>
#include <functional>

class ChartComponent;
class QLabel;
class QLineEdit;
class QPushButton;
class Station;

// "Setup KOB2 / KOB3": the spectrometric probe's parameters and scan. A top-level window,
// centred on the screen. Renders SpectroProbeSetup's boxes and the scan chart and forwards
// the clicks; its timer drives the scan step by step.
class frm_KOB2 : public QDialog {
    Q_OBJECT
public:
    explicit frm_KOB2(Station& station, QWidget* parent = nullptr);

    // Shows the window (the one already open, else a new one, which reads the probe).
    static frm_KOB2* Open(Station& station, QWidget* parent);

    SpectroProbeSetup& Setup() { return setup_; }
    // The scan's waits are multiplied by this (1: as the probe needs them).
    void SetScanPace(double factor) { pace_ = factor; }

    std::array<QLabel*, 7> Label1{};
    std::array<QLineEdit*, 7> Text1{};
    std::array<QPushButton*, 2> Command1{};  // "Zapsat", "&Zavřít"
    QPushButton* Command2 = nullptr;         // "Načíst "
    std::array<QPushButton*, 3> Command3{};  // "Start SP", "Stop SP", "Ulož SP"
    ChartComponent* ecGraph1 = nullptr;

    // Escape closes the window like its close box.
    void reject() override { close(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void ConnectButtons();
    void ShowBoxes();
    void ShowScanState();
    // Runs one forwarded action; a close asked for meanwhile waits until it has returned.
    void Forward(const std::function<void()>& action);
    void RunScanStep();

    Station& station_;
    SpectroProbeSetup setup_;
    QTimer scanTimer_;
    double pace_ = 1.0;
    int busyDepth_ = 0;
    bool closeWhenIdle_ = false;
};
