// Transactions per second against the device simulator over loopback UDP, the device
// answering at once. The simulator runs in its own thread, so the benchmark's CPU time is
// the station's own cost per transaction: building, sending, waiting, assembling, decoding.
#include "BenchSupport.h"
#include "comm/ProbeTransaction.h"
#include "comm/TransactionState.h"
#include "sim/GenericDevice.h"

namespace probe_transaction_bench {

using namespace benchsupport;

void BM_UdpDeviceCode(benchmark::State& state) {
    SimulatorThread sim([](sim::SimUdpLine& line) {
        line.addDevice(std::make_unique<sim::GenericDevice>(5, "SIM v 1.7"));
    });
    if (!sim.Start()) {
        state.SkipWithError("no simulator port");
        return;
    }
    LoopbackStation bench;
    Station& station = bench.station;
    const QString link = QStringLiteral("127.0.0.2");
    qint64 failures = 0;
    const ThreadCpuTime cpu;
    for (auto _ : state) {
        QByteArray command = "C";
        QByteArray answer;
        QString folder;
        ProbeTransaction(station, command, answer, 5, QStringLiteral("Kod sondy"),
                         sim.Port(), link, folder);
        if (answer != "SIM v 1.7") ++failures;
        // The cycle empties the monitor panes once per pass.
        if ((state.iterations() & 63) == 0) station.comm.monitor.ClearPanes();
    }
    state.counters["transactions/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["station_us"] = cpu.ElapsedUs() / Rounds(state);
    state.counters["failures"] = double(failures);
}
BENCHMARK(BM_UdpDeviceCode)->Unit(benchmark::kMicrosecond);

}  // namespace probe_transaction_bench
