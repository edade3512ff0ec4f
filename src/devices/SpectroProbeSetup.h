#pragma once
#include "devices/SpectroProbeService.h"
#include "devices/SpectroScan.h"

struct ServiceResult;
#include <QString>
#include <functional>
#include <optional>

class Station;

// What the spectrometric probe's set-up window does, button by button, without the window:
// the window renders `boxes` and the chart and forwards its clicks here. Every command
// looks for its probe itself and sends all of its requests there. A command that cannot run
// says why in the banner and sends nothing. While a scan runs only "Stop SP" and "Ulož SP"
// act: the other buttons would write levels into the probe under the scan's feet.
class SpectroProbeSetup {
public:
    struct Hooks {
        std::function<void()> boxesChanged;
        std::function<void()> prepareChart;                   // at load and at each scan start
        std::function<void(int level, double sum)> stepDone;  // plot the step
        std::function<void()> scanEnded;
    };

    enum class Outcome {
        Done,      // the requests went out (the window does not judge the answers)
        Busy,      // another transaction was in progress
        NoProbe,   // no "KOB2"/"KOB3" slot with ":"
        Refused,   // a box value does not fit
        Scanning,  // a scan runs: only "Stop SP" and "Ulož SP" act
        NotSaved,  // "Sp_KOB2.TXT" could not be written
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        QString message;  // also shown to the operator
    };

    SpectroProbeSetup(Station& station, Hooks hooks);

    Result Load();             // the window opens
    Result ReadParameters();   // "Načíst "
    Result WriteParameters();  // "Zapsat"
    Result StartScan();        // "Start SP"
    void StopScan();           // "Stop SP"
    Result SaveScan();         // "Ulož SP"
    void CloseByButton();      // "&Zavřít"
    void Closing();            // any way of closing: a running scan stops first

    // The scan's next thing due; ms to wait before calling again, nullopt when it ended.
    std::optional<int> AdvanceScan() { return scan_.Advance(); }
    bool Scanning() const { return scan_.Running(); }

    spectroservice::Boxes boxes = spectroservice::ZeroBoxes();

private:
    Result Refuse(Outcome outcome, const QString& message);
    // The shared service report: a busy line in the banner, a missing probe or a refused
    // box in a message box.
    Result Report(const ServiceResult& service);
    // Clears the monitor and finds the probe; nullopt with the reason when it cannot start.
    std::optional<ServiceTarget> Begin(Result& refusal);
    void ZeroParameters();
    void BoxesChanged();

    Station& station_;
    Hooks hooks_;
    SpectroScan scan_;
};
