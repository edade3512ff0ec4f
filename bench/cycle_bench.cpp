// One measurement cycle over 64 TRV3D probes on the device simulator (loopback UDP, every
// device answering at once), the bar-graph model updated and DIDU.AKT written. The simulator
// runs in its own thread, so this thread's CPU time is the station's own cost.
#include "common/Clock.h"
#include "common/Prompt.h"
#include "cycle/DataCycle.h"
#include "shell/Station.h"
#include "sim/GmProbeSim.h"
#include "sim/SimServer.h"
#include <QCoreApplication>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

constexpr int Probes = 64;

qint64 ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class SimThread : public QThread {
public:
    void run() override {
        sim::SimServer server;
        // A device port is a 16-bit signed number: listen below 32768.
        for (int i = 0; i < 2000 && !line; ++i)
            line = server.addUdpLine(QStringLiteral("127.0.0.2"),
                                     quint16(21000 + (QCoreApplication::applicationPid() * 17 + i * 7) % 11000));
        if (line) {
            for (int address = 1; address <= Probes; ++address)
                line->addDevice(std::make_unique<sim::Trv3dProbe>(address));
            port = line->port();
        }
        ready.release();
        if (line) exec();
    }
    sim::SimUdpLine* line = nullptr;
    quint16 port = 0;
    QSemaphore ready;
};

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
    SimThread sim;
    sim.start();
    sim.ready.acquire();
    if (!sim.port) {
        state.SkipWithError("no simulator port");
        return;
    }
    QTemporaryDir dir;
    SystemClock clock;
    ScriptedPrompt prompt;
    Station station(dir.path(), clock, prompt);
    station.comm.LocalAddress = QStringLiteral("127.0.0.1");
    station.comm.LocalPort = 0;
    station.comm.AnswerTimeout = 1000.0f;
    ConfigureProbes(station, sim.port);
    int firstCycle = 1;
    RunDataCycle(station, firstCycle);  // warm up: socket, rows
    firstCycle = 0;

    qint64 failed = 0;
    const qint64 cpuStart = ThreadCpuNs();
    for (auto _ : state) {
        RunDataCycle(station, firstCycle);
        for (int slot = 1; slot <= Probes; ++slot)
            if (station.cycle.StatusOf(slot) != QLatin1Char('1')) ++failed;
    }
    const double cpuUs = double(ThreadCpuNs() - cpuStart) / 1000.0;
    const double cycles = double(std::max<qint64>(1, state.iterations()));
    state.counters["station_us_per_cycle"] = cpuUs / cycles;
    state.counters["station_us_per_probe"] = cpuUs / cycles / Probes;
    state.counters["probes_not_at_level_1"] = double(failed);
    sim.quit();
    sim.wait();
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
