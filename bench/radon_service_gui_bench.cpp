// The radon probe's service read-outs as the cycle serves them, with the radon window open
// offscreen:
//   - the record memory: 1,000 records over loopback UDP into Grid1, the station's own CPU
//     time per record (the simulator answers from its own thread at once);
//   - a spectrum: six blocks read, gridded and drawn into the window's chart, wall time.
//   QT_QPA_PLATFORM=offscreen build/bench/radon_service_gui_bench
#include "BenchSupport.h"
#include "cycle/RadonInfoBlock.h"
#include "devices/RadonWindow.h"
#include "devices/ui/frm_radon.h"
#include "displays/InfoWindow.h"
#include "sim/RadonProbeSim.h"
#include <QApplication>
#include <QMdiArea>

namespace radon_service_gui_bench {

using namespace benchsupport;

constexpr int kAddress = 7;
constexpr int kSlot = 2;
constexpr int kRecords = 1000;

// The station with the probe's information window and its radon window open.
struct RadonBench {
    explicit RadonBench(quint16 port) {
        Station& st = b.station;
        ProbeRecord& p = st.probes[kSlot];
        p.Type = QStringLiteral("KORVIN");
        p.Address = kAddress;
        p.Name = QStringLiteral("Radon");
        p.Connection = QStringLiteral("127.0.0.2:%1").arg(port);
        st.comm.RequestLink = QStringLiteral("127.0.0.2");
        st.comm.RequestPort = port;
        st.displays.SelectedProbe = kSlot;
        info::OpenInfoWindow(st, info::Command::ShowState);
        area.resize(1100, 700);
        area.show();
        frm_radon::Open(st, &area);
        RunRadonInfoBlock(st, kSlot);  // the load's "Načti parametry"; the record count
    }
    void Serve(int request) {
        radon::PressRequest(b.station, request);
        RunRadonInfoBlock(b.station, kSlot);
    }
    LoopbackStation b;
    QMdiArea area;
};

std::unique_ptr<sim::SimDevice> ProbeWithRecords() {
    auto probe = std::make_unique<sim::RadonProbe>(kAddress);
    for (int r = 1; r <= kRecords; ++r)
        probe->records.append({.hour = quint8(r % 24), .minute = quint8(r % 60), .bytes = {20, 50},
                               .words = {quint16(r), 2, 3, 4}, .impVN = 1});
    for (int c = 0; c < sim::RadonProbe::Channels; ++c) probe->current[size_t(c)] = quint8(c * 2);
    return probe;
}

void BM_RadonRecordReadout(benchmark::State& state) {
    SimulatorThread sim([](sim::SimUdpLine& line) { line.addDevice(ProbeWithRecords()); });
    if (!sim.Start()) {
        state.SkipWithError("no simulator port");
        return;
    }
    RadonBench bench(sim.Port());
    const ThreadCpuTime cpu;
    for (auto _ : state) bench.Serve(radon::ReadRecords);
    if (bench.b.station.devices.Radon.Grid1.Text(kRecords, 5) != QString::number(kRecords))
        state.SkipWithError("the last record did not arrive");
    state.counters["station_ms_per_record"] = cpu.ElapsedUs() / 1000.0 / (Rounds(state) * kRecords);
}
BENCHMARK(BM_RadonRecordReadout)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RadonSpectrumReadGriddedDrawn(benchmark::State& state) {
    SimulatorThread sim([](sim::SimUdpLine& line) { line.addDevice(ProbeWithRecords()); });
    if (!sim.Start()) {
        state.SkipWithError("no simulator port");
        return;
    }
    RadonBench bench(sim.Port());
    for (auto _ : state) bench.Serve(radon::ReadAkt);
    if (bench.b.station.devices.Radon.Grid1.Text(96, 1) != QStringLiteral("190"))
        state.SkipWithError("the spectrum did not arrive");
}
BENCHMARK(BM_RadonSpectrumReadGriddedDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace radon_service_gui_bench
