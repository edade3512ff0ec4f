#pragma once
// Simulated spectrometric probes: KOB2 (model "kob2": activity, three count channels, the
// parameter block whose read request comes to bus address 200) and KOB3 (model "kob3": two
// count channels, a shorter parameter block). Framed, with the general codes. Tests set the
// public fields; a parameter write changes them as the probe would.
#include "sim/GenericDevice.h"

#include <array>
#include <optional>

namespace sim {

class SpectroProbe : public GenericDevice {
public:
    // kob2: the KOB2 layout, else the KOB3 one.
    SpectroProbe(int address, bool kob2, QByteArray deviceCode);

    bool isKob2() const { return kob2_; }
    bool acceptsDestination(int destination) const override;

    std::int64_t activity = 30000;   // "D" (KOB2), sent as the two-byte decimal number
    quint16 minutes = 60;            // "N": measuring time of the counts
    std::array<quint32, 3> counts{256, 2, 16777216};  // "N": K1, K2, K3 (K3: KOB2 only)

    // The parameter block ("R" reads it, "W" writes it); KF, D3 and the background are
    // the KOB2's only.
    quint8 parameterAddress = 0;
    std::array<quint8, 3> windows{20, 40, 60};  // D1, D2, D3
    quint8 vn = 100;
    quint16 kf = 1200;
    quint16 background = 35;
    QByteArray lastWrite;  // body of the last "W"

    // With a peak set, the counts follow the windows written: K1 counts the pulses at or
    // above level D1, K2 those at or above D2 (K3 above D3), from a spectrum of a flat floor
    // and one Gaussian peak, so that a scan of D1 draws the peak.
    struct Peak {
        double centre = 120;
        double width = 12;   // standard deviation, in channels
        double height = 1000;
        double floor = 20;
    };
    std::optional<Peak> peak;
    // Counts at or above a level under the peak (whole pulses).
    quint32 countsFrom(int level) const;

private:
    void addSettings();

protected:
    QList<QByteArray> knownCodes() const override;
    SimAnswer answer(const SimRequest& request) override;

private:
    bool kob2_;
};

}  // namespace sim
