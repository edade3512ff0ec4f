// One aerosol spectrum read and drawn, as the monitor window's "Čti spektrum LEVÉ" does it:
// the "S_BLY02" request to the simulated monitor over loopback UDP (answering at once), the
// 100-channel answer decoded, and DrawAerosolSpectrum with the chart's replot, offscreen.
// station_us is the CPU time of the station's thread alone; the goal is 100 ms a read.
#include "BenchSupport.h"
#include "archive/ui/ChartComponent.h"
#include "comm/AerosolMonitorCommands.h"
#include "comm/ProbeTransaction.h"
#include "devices/ui/AerosolSpectrumChart.h"
#include "sim/AerosolMonitorSim.h"
#include <QApplication>
#include <cmath>

namespace aerosol_spectrum_gui_bench {

using namespace benchsupport;

constexpr int kMonitorAddress = 6;

void AddMonitor(sim::SimUdpLine& line) {
    auto monitor = std::make_unique<sim::AerosolMonitor>(kMonitorAddress);
    for (int c = 0; c < 100; ++c)
        monitor->spectra[0][size_t(c)] =
            quint16(60 + 900 * std::exp(-std::pow((c - 38) / 6.0, 2)) + 1500.0 / (c + 3));
    line.addDevice(std::move(monitor));
}

void BM_AerosolSpectrumReadAndDraw(benchmark::State& state) {
    SimulatorThread sim(AddMonitor);
    if (!sim.Start()) {
        state.SkipWithError("no simulator port");
        return;
    }
    LoopbackStation bench;
    Station& station = bench.station;
    ChartComponent chart;
    chart.resize(769, 433);  // the window's chart: 11535 x 6495 twips
    chart.show();
    qint64 failures = 0;
    const ThreadCpuTime cpu;
    for (auto _ : state) {
        QByteArray command = "S_BLY02";
        QByteArray answer = "L";
        QString folder;
        ProbeTransaction(station, command, answer, qint16(kMonitorAddress),
                         QStringLiteral("Čtení spektra levého detektoru"), sim.Port(),
                         QStringLiteral("127.0.0.2"), folder);
        if (answer.isEmpty() || answer.startsWith("ERR")) ++failures;
        DrawAerosolSpectrum(chart, 1, station.comm.Replies<AerosolReplies>(),
                            station.devices.AerosolSpectrumScale, station.archive.GraphYMax);
        if ((state.iterations() & 63) == 0) station.comm.monitor.ClearPanes();
    }
    state.counters["station_us"] = cpu.ElapsedUs() / Rounds(state);
    state.counters["failures"] = double(failures);
}
BENCHMARK(BM_AerosolSpectrumReadAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace aerosol_spectrum_gui_bench
