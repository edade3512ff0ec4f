// Transactions per second against the device simulator over loopback UDP, the device
// answering at once. The simulator runs in its own thread, so the benchmark's CPU time is
// the station's own cost per transaction: building, sending, waiting, assembling, decoding.
#include "comm/ProbeTransaction.h"
#include "comm/TransactionState.h"
#include "common/Clock.h"
#include "common/Prompt.h"
#include "shell/Station.h"
#include "sim/GenericDevice.h"
#include "sim/SimServer.h"
#include <QCoreApplication>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

// CPU time of this thread only: the simulator's thread is not counted.
qint64 ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class SimThread : public QThread {
public:
    void run() override {
        sim::SimServer server;
        // The station keeps a device port in a 16-bit signed field: listen below 32768.
        for (int i = 0; i < 2000 && !line; ++i)
            line = server.addUdpLine(QStringLiteral("127.0.0.2"),
                                     quint16(21000 + (QCoreApplication::applicationPid() * 13 + i * 7) % 11000));
        if (line) {
            line->addDevice(std::make_unique<sim::GenericDevice>(5, "SIM v 1.7"));
            port = line->port();
        }
        ready.release();
        if (line) exec();
    }
    sim::SimUdpLine* line = nullptr;
    quint16 port = 0;
    QSemaphore ready;
};

void BM_UdpDeviceCode(benchmark::State& state) {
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
    const QString link = QStringLiteral("127.0.0.2");
    qint64 failures = 0;
    const qint64 cpuStart = ThreadCpuNs();
    for (auto _ : state) {
        QByteArray command = "C";
        QByteArray answer;
        QString folder;
        ProbeTransaction(station, command, answer, 5, QStringLiteral("Kod sondy"),
                         qint16(sim.port), link, folder);
        if (answer != "SIM v 1.7") ++failures;
        // The cycle empties the monitor panes once per pass.
        if ((state.iterations() & 63) == 0) station.comm.monitor.ClearPanes();
    }
    state.counters["transactions/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["station_us"] =
        double(ThreadCpuNs() - cpuStart) / 1000.0 / double(std::max<qint64>(1, state.iterations()));
    state.counters["failures"] = double(failures);
    sim.quit();
    sim.wait();
}
BENCHMARK(BM_UdpDeviceCode)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
