/*
 * Fills the radon window's chart model from the station's RadonSpectrum values and the archive's
 * shared Y settings, then signals the window through ChartChanged.
 */
#include "devices/RadonSpectrumChart.h"
#include "shell/Station.h"
#include <algorithm>

namespace radon {

void DrawRadonSpectrum(Station& st, int mode, int channelCount) {
    RadonChartModel& chart = st.devices.Radon.Chart;
    // A negative count clamps to 0, so no channel is zeroed or plotted.
    const int channels = std::clamp(channelCount, 0, RadonChartModel::Channels);
    if (mode == 0) {
        chart = RadonChartModel{};
        chart.Built = true;
        for (int i = 1; i <= channels; ++i) st.devices.RadonSpectrum[size_t(i)] = 0;
    } else if (mode == 1 || mode == 2) {
        // RadonSpectrum is read from index 1 and Points from 0: mode 1 fills data set 0 (Akt),
        // mode 2 data set 1 (Buf); for values 4, 9, 2, top ends at 9.
        auto& points = chart.Points[size_t(mode - 1)];
        double top = 0;
        for (int i = 1; i <= channels; ++i) {
            const double value = st.devices.RadonSpectrum[size_t(i)];
            points[size_t(i - 1)] = value;
            top = std::max(top, value);
        }
        st.archive.GraphYMax = top;
    }
    // Runs for every mode, so mode 0 keeps the GraphYMax of the last plot.
    chart.YMax = st.archive.GraphYMax;
    chart.LogScale = st.archive.GraphLogScale;
    st.devices.Radon.ChartChanged();
}

}  // namespace radon
