// One measurement cycle over 64 TRV3D probes on the device simulator (loopback UDP, every
// device answering at once), the bar-graph model updated and DIDU.AKT written. The simulator
// runs in its own thread, so this thread's CPU time is the station's own cost.
#include "BenchSupport.h"
#include "cycle/DataCycle.h"
#include "sim/GmProbeSim.h"

namespace cycle_bench {

using namespace benchsupport;

constexpr int Probes = 64;

void ConfigureProbes(Station& station, quint16 port) {
    for (int slot = 1; slot <= Probes; ++slot) {
        ProbeRecord& p = station.probes[slot];
        p.Type = QStringLiteral("TRV3D");
        p.Address = std::int16_t(slot);
        p.Connection = QStringLiteral("127.0.0.2:%1").arg(port);
        p.Active = true;
        p.Name = QStringLiteral("Sonda %1").arg(slot);
        p.Unit = QStringLiteral("uSv/h");
        p.RangeMin = 10;
        p.RangeMax = 100000;
        p.Alarm1 = 250;  // the simulated dose rate 1230 is at level 1
        p.Alarm2 = 2000;
        p.Alarm3 = 5000;
        p.EmailSignal = QStringLiteral("Ne / Ne");
    }
}

void BM_CycleOver64SimulatedProbes(benchmark::State& state) {
    SimulatorThread sim([](sim::SimUdpLine& line) {
        for (int address = 1; address <= Probes; ++address)
            line.addDevice(std::make_unique<sim::Trv3dProbe>(address));
    });
    if (!sim.Start()) {
        state.SkipWithError("no simulator port");
        return;
    }
    LoopbackStation bench;
    Station& station = bench.station;
    ConfigureProbes(station, sim.Port());
    int firstCycle = 1;
    RunDataCycle(station, firstCycle);  // warm up: socket, rows
    firstCycle = 0;

    qint64 failed = 0;
    const ThreadCpuTime cpu;
    for (auto _ : state) {
        RunDataCycle(station, firstCycle);
        for (int slot = 1; slot <= Probes; ++slot)
            if (station.cycle.StatusOf(slot) != QLatin1Char('1')) ++failed;
    }
    const double cpuUs = cpu.ElapsedUs();
    const double cycles = Rounds(state);
    state.counters["station_us_per_cycle"] = cpuUs / cycles;
    state.counters["station_us_per_probe"] = cpuUs / cycles / Probes;
    state.counters["probes_not_at_level_1"] = double(failed);
}
BENCHMARK(BM_CycleOver64SimulatedProbes)->Unit(benchmark::kMillisecond);

// The same pass with demonstration probes: the cycle's own work without any link.
void BM_CycleOver64DemoProbes(benchmark::State& state) {
    QTemporaryDir dir;
    SystemClock clock;
    ScriptedPrompt prompt;
    Station station(dir.path(), clock, prompt);
    ConfigureProbes(station, 0);
    for (int slot = 1; slot <= Probes; ++slot) station.probes[slot].Connection = QStringLiteral("RANDOM");
    int firstCycle = 0;
    for (auto _ : state) RunDataCycle(station, firstCycle);
    state.counters["us_per_probe"] = benchmark::Counter(
        double(state.iterations()) * Probes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CycleOver64DemoProbes)->Unit(benchmark::kMillisecond);

}  // namespace cycle_bench
