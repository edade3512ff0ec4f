#pragma once
#include "devices/AerosolMonitorService.h"
#include <QObject>
#include <QTime>
#include <QTimer>
#include <array>

class Station;

// What the aerosol monitor's window does, without its widgets: the boxes, the two AUTO
// spectrum reads, the settings boxes and the ways of closing. The widget renders it and
// forwards clicks; the monitor's commands themselves are aerosolservice's.
class AerosolMonitorWindow : public QObject {
    Q_OBJECT
public:
    static constexpr int AutoReadMs = 1500;
    enum Side { Left = 1, Right = 2 };

    // Takes the settings boxes from the station (integral mode, tape shift and its time).
    explicit AerosolMonitorWindow(Station& station, QObject* parent = nullptr);

    aerosolservice::Boxes boxes;

    // A button: refused in the banner while a request of the window or of the cycle waits
    // for its answer, and while a cycle runs.
    aerosolservice::Result Click(int command);

    // The AUTO boxes: while ticked, the side's spectrum is read every AutoReadMs.
    void SetAutoRead(int side, bool on);
    bool AutoRead(int side) const;
    const QTimer& AutoTimer(int side) const;
    // A tick of an AUTO timer. While any request waits or a cycle runs nothing is sent, so
    // neither the cycle's requests nor the read are refused halfway; the read goes out as
    // soon as that is over (tried every RetryMs), so that the two sides, ticking together,
    // do not leave one of them never read.
    void AutoTick(int side);
    static constexpr int RetryMs = 100;

    // Check3: the integral mode, in force for the cycle at once.
    void SetIntegralMode(bool on);
    bool IntegralMode() const;
    // Check4: the daily tape shift, in force at once; the picker follows it.
    void SetTapeShift(bool on);
    bool TapeShift() const;
    bool PickerEnabled() const { return TapeShift(); }
    // DTPicker1: in force only when saved with "&Zavřít".
    QTime pickerTime;

    // "&Zavřít": the picker's time becomes the tape-shift time and AERO.CFG is written. An
    // error is shown in the banner and returned; the settings in memory stay in force.
    QString SaveSettings();
    // Esc: the data cycle runs again and the information window closes; nothing is saved.
    void Escape();

    bool Busy() const { return running_; }

signals:
    // Boxes, AUTO boxes or caption changed: render again.
    void changed();
    // A spectrum of the side was read: draw it.
    void spectrumRead(int side);

private:
    aerosolservice::Result Run(int command);

    Station& station_;
    std::array<QTimer, 2> timers_;
    std::array<QTimer, 2> retries_;
    bool running_ = false;
};
