#pragma once

// The main window's timer as logic may switch it: a device read-out that must not be
// interrupted by due ticks stops it and afterwards leaves it as it found it.
class MainTimerSwitch {
public:
    virtual ~MainTimerSwitch() = default;
    virtual bool MainTimerOn() const = 0;
    virtual void SetMainTimerOn(bool on) = 0;
};
