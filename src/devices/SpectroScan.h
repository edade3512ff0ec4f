#pragma once
#include "devices/ProbeSearch.h"
#include "devices/SpectroProbeService.h"

#include <QString>
#include <functional>
#include <optional>

class Station;

// The scan of a spectrometric probe as a machine of small steps, so that the window's timer
// (or a test) drives it and nothing waits inside a button's handler: for the levels
// D1 = 10, 15, .. 250 (D2 = D1 + 5) it writes the levels, waits 0.5 s, reads the counts
// three times with 1 s after each, and plots and keeps the sum of K1 - K2 at D1, D1 + 1 and
// D1 + 2. State lives in DeviceState (SpectroScan, ScanChannel, ScanSum): ScanChannel
// below 0 stops the scan at its next look, above 250 ends it after the step under way.
class SpectroScan {
public:
    struct Hooks {
        std::function<void()> boxesChanged;                  // D1 and D2 show the step's levels
        std::function<void(int level, double sum)> stepDone;  // plot the step at level..level+2
        std::function<void(const QString& message)> ended;   // empty: ended normally
    };

    SpectroScan(Station& station, spectroservice::Boxes& boxes, Hooks hooks);

    // Starts from level 10 with every channel at 0, towards the probe the caller found.
    void Start(const ServiceTarget& target);
    bool Running() const { return running_; }

    // Does the next thing due; returns how long to wait before the next call (ms), or
    // nullopt once the scan has ended.
    std::optional<int> Advance();

    // Ends at once, whatever is under way (the window closing).
    void Abort();

private:
    enum class Phase { Write, Read, Finish };

    std::optional<int> End(const QString& message = {});
    bool StopAsked() const;
    std::optional<int> WriteLevels();
    std::optional<int> ReadCounts();
    std::optional<int> FinishStep();

    Station& station_;
    spectroservice::Boxes& boxes_;
    Hooks hooks_;
    ServiceTarget target_;
    bool running_ = false;
    Phase phase_ = Phase::Write;
    int level_ = 0;       // D1 as written in this step
    int reads_ = 0;       // count reads done in this step
    bool failed_ = false;  // the step's write or one of its reads was not answered
};
