/*
 * Drives the aerosol monitor's service window without its widgets. Clicks and the two AUTO
 * spectrum reads all go through Run, which marks the window busy, hands aerosolservice::Run the
 * station, the boxes and hooks that emit spectrumRead or untick both AUTO boxes, then emits
 * changed. Click refuses while a run, any communication or a measuring cycle is under way, and
 * puts every unsent outcome in the banner. Each side has a repeating AutoReadMs timer and a
 * single-shot RetryMs timer for a tick deferred while busy. The settings setters write straight
 * into the station's settings.
 */
#include "devices/AerosolMonitorWindow.h"

#include "displays/InfoWindow.h"
#include "shell/AerosolSettingsFile.h"
#include "shell/Station.h"

namespace {
constexpr double AerosolWarningSeconds = 10.0;

// Left (1) gives index 0 and Right (2) gives 1; any other value also gives 0.
size_t TimerOf(int side) { return side == AerosolMonitorWindow::Right ? 1 : 0; }
}  // namespace

AerosolMonitorWindow::AerosolMonitorWindow(Station& station, QObject* parent)
    : QObject(parent), station_(station) {
    // The picker starts from the stored tape-shift time, and only SaveSettings writes it back.
    pickerTime = station.settings.TapeShiftTime;
    for (int side : {Left, Right}) {
        QTimer& timer = timers_[TimerOf(side)];
        timer.setObjectName(side == Left ? QStringLiteral("Timer1") : QStringLiteral("Timer2"));
        timer.setInterval(AutoReadMs);
        connect(&timer, &QTimer::timeout, this, [this, side] { AutoTick(side); });
        QTimer& retry = retries_[TimerOf(side)];
        retry.setSingleShot(true);
        retry.setInterval(RetryMs);
        connect(&retry, &QTimer::timeout, this, [this, side] {
            // The retry reads only if the side's AUTO timer still runs, so a box unticked
            // meanwhile drops the deferred read.
            if (AutoRead(side)) AutoTick(side);
        });
    }
}

aerosolservice::Result AerosolMonitorWindow::Run(int command) {
    // Stays true across the service call, so a Click or AutoTick reached meanwhile is refused or
    // deferred instead of sending a second request.
    running_ = true;
    aerosolservice::Hooks hooks;
    hooks.drawSpectrum = [this](int side) { emit spectrumRead(side); };
    hooks.stopAutoReads = [this] {
        SetAutoRead(Left, false);
        SetAutoRead(Right, false);
    };
    const aerosolservice::Result result = aerosolservice::Run(station_, command, boxes, hooks);
    running_ = false;
    emit changed();
    return result;
}

aerosolservice::Result AerosolMonitorWindow::Click(int command) {
    aerosolservice::Result result;
    if (running_ || station_.comm.InProgress) {
        result.outcome = aerosolservice::Outcome::Busy;
        result.message = QStringLiteral("BYL-02: probíhá jiná komunikace, příkaz nebyl proveden.");
    } else if (station_.cycle.CycleRunning) {
        // Between two of the cycle's own commands to the monitor (its pauses, its stop,
        // press and start) a command of the window would change what the cycle sends next.
        result.outcome = aerosolservice::Outcome::Busy;
        result.message = QStringLiteral("BYL-02: probíhá měřicí cyklus, příkaz nebyl proveden.");
    } else {
        result = Run(command);
    }
    // Only unsent outcomes reach the banner; a message returned with Sent, such as a spectrum file
    // problem, is left to the caller.
    if (result.outcome != aerosolservice::Outcome::Sent)
        station_.status.ShowWarning(result.message, AerosolWarningSeconds);
    return result;
}

void AerosolMonitorWindow::SetAutoRead(int side, bool on) {
    QTimer& timer = timers_[TimerOf(side)];
    // An unchanged state returns without restarting the timer or emitting changed.
    if (timer.isActive() == on) return;
    if (on) {
        timer.start();
    } else {
        timer.stop();
        // Stopping the retry too keeps a deferred read from going out after the box is unticked.
        retries_[TimerOf(side)].stop();
    }
    emit changed();
}

bool AerosolMonitorWindow::AutoRead(int side) const { return timers_[TimerOf(side)].isActive(); }

const QTimer& AerosolMonitorWindow::AutoTimer(int side) const { return timers_[TimerOf(side)]; }

void AerosolMonitorWindow::AutoTick(int side) {
    if (running_ || station_.comm.InProgress || station_.cycle.CycleRunning) {
        QTimer& retry = retries_[TimerOf(side)];
        // Starting only when idle keeps each regular tick from pushing the pending retry back.
        // While the line stays busy, the retry re-enters here and restarts itself every 100 ms.
        if (!retry.isActive()) retry.start();
        return;
    }
    // A regular tick that reads now cancels the pending retry, so the side is not read twice
    // within 100 ms.
    retries_[TimerOf(side)].stop();
    Run(side == Left ? aerosolservice::LeftSpectrum : aerosolservice::RightSpectrum);
}

void AerosolMonitorWindow::SetIntegralMode(bool on) {
    // The setting is stored as 1 or 0 and is not saved here.
    station_.settings.AerosolIntegralMode = on ? 1 : 0;
}

bool AerosolMonitorWindow::IntegralMode() const { return station_.settings.AerosolIntegralMode != 0; }

void AerosolMonitorWindow::SetTapeShift(bool on) {
    // Setting the same value emits nothing.
    if (station_.settings.TapeShiftEnabled == on) return;
    station_.settings.TapeShiftEnabled = on;
    emit changed();
}

bool AerosolMonitorWindow::TapeShift() const { return station_.settings.TapeShiftEnabled; }

QString AerosolMonitorWindow::SaveSettings() {
    // The time is copied before writing, so the file holds the picker's time; if writing fails,
    // memory keeps it anyway.
    station_.settings.TapeShiftTime = pickerTime;
    const QString problem = SaveAerosolSettings(station_);
    if (!problem.isEmpty()) station_.status.ShowWarning(problem, AerosolWarningSeconds);
    return problem;
}

void AerosolMonitorWindow::Escape() {
    // Clearing the pause lets the data cycle run again.
    station_.cycle.CyclePaused = false;
    info::CloseInfoWindow(station_);
}
