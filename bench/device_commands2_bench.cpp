// The cost of the largest answers of the aerosol monitor and the radon probe per transaction:
//   - decoding alone (the answer frame already in ReceiveResult, through the command table);
//   - assembling the received bytes into a checked frame and decoding it;
//   - the whole transaction over loopback UDP against the simulated device, counting only
//     the station's own thread (the simulator runs in another one).
#include "BenchSupport.h"
#include "comm/AnswerAssembly.h"
#include "comm/Exchange.h"
#include "comm/ProbeTransaction.h"
#include "comm/RadonProbeCommands.h"
#include "comm/TransactionState.h"
#include "sim/AerosolMonitorSim.h"
#include "sim/RadonProbeSim.h"
#include "sim/SimFrame.h"
#include <functional>

namespace device_commands2_bench {

using namespace benchsupport;

constexpr int kAddress = 5;

// The 204-byte spectrum answer body: "S", 100 channels, the time T, the measuring flag.
QByteArray AerosolSpectrumFrame() {
    QByteArray body = "S";
    for (int c = 0; c < 100; ++c) body += sim::BigEndian16(quint16(1000 + 37 * c));
    body += sim::BigEndian16(3590);
    body += char(1);
    return sim::EncodeFrame(0, kAddress, body);
}

// One radon spectrum block: "S", "A", sixteen channel bytes.
QByteArray RadonBlockFrame() {
    QByteArray body = "SA";
    for (int c = 0; c < 16; ++c) body += char(c * 13);
    return sim::EncodeFrame(0, kAddress, body);
}

// Runs the code's decoder on the frame, as the transaction does after a good answer.
void Decode(benchmark::State& state, const QByteArray& currentCommand, const QByteArray& frame,
            bool assemble) {
    LoopbackStation b;
    TransactionState& t = b.station.comm;
    const comm::CommandSpec* spec = t.commands.Find(currentCommand);
    if (!spec || !spec->decode) {
        state.SkipWithError("no decoder");
        return;
    }
    QByteArray command = currentCommand;
    QByteArray answer;
    const QString link = QStringLiteral("127.0.0.2");
    comm::Exchange ex(b.station, command, answer, kAddress, link, 10001);
    qint64 failures = 0;
    for (auto _ : state) {
        t.CurrentCommand = currentCommand;
        t.RequestAddress = kAddress;
        if (assemble) {
            t.ReceiveResult.clear();
            t.AnswerBuffer.clear();
            comm::AccumulateAnswer(t, frame);
        } else {
            t.ReceiveResult = frame;
        }
        answer.clear();
        spec->decode(ex);
        if (answer.isEmpty()) ++failures;
        if ((state.iterations() & 63) == 0) t.monitor.ClearPanes();
    }
    state.counters["failures"] = double(failures);
    state.SetBytesProcessed(state.iterations() * frame.size());
}

void BM_DecodeAerosolSpectrum(benchmark::State& state) {
    Decode(state, "S_BLY02L", AerosolSpectrumFrame(), false);
}
BENCHMARK(BM_DecodeAerosolSpectrum)->Unit(benchmark::kMicrosecond);

void BM_AssembleAndDecodeAerosolSpectrum(benchmark::State& state) {
    Decode(state, "S_BLY02L", AerosolSpectrumFrame(), true);
}
BENCHMARK(BM_AssembleAndDecodeAerosolSpectrum)->Unit(benchmark::kMicrosecond);

void BM_DecodeRadonSpectrumBlock(benchmark::State& state) {
    Decode(state, "SA", RadonBlockFrame(), false);
}
BENCHMARK(BM_DecodeRadonSpectrumBlock)->Unit(benchmark::kMicrosecond);

void BM_AssembleAndDecodeRadonSpectrumBlock(benchmark::State& state) {
    Decode(state, "SA", RadonBlockFrame(), true);
}
BENCHMARK(BM_AssembleAndDecodeRadonSpectrumBlock)->Unit(benchmark::kMicrosecond);

void OverUdp(benchmark::State& state, std::function<std::unique_ptr<sim::SimDevice>()> make,
             const std::function<bool(Station&, int port)>& transaction, int transactionsPerRound) {
    SimulatorThread sim([&make](sim::SimUdpLine& line) { line.addDevice(make()); });
    if (!sim.Start()) {
        state.SkipWithError("no simulator port");
        return;
    }
    LoopbackStation b;
    qint64 failures = 0;
    const ThreadCpuTime cpu;
    for (auto _ : state) {
        if (!transaction(b.station, sim.Port())) ++failures;
        if ((state.iterations() & 15) == 0) b.station.comm.monitor.ClearPanes();
    }
    const double transactions = Rounds(state) * transactionsPerRound;
    state.counters["station_us_per_transaction"] = cpu.ElapsedUs() / transactions;
    state.counters["failures"] = double(failures);
}

void BM_UdpAerosolSpectrum(benchmark::State& state) {
    OverUdp(
        state, [] { return std::make_unique<sim::AerosolMonitor>(kAddress); },
        [](Station& station, int port) {
            QByteArray command = "S_BLY02";
            QByteArray answer = "L";
            QString folder;
            ProbeTransaction(station, command, answer, kAddress, QStringLiteral("Čtení spektra"), port,
                             QStringLiteral("127.0.0.2"), folder);
            return answer.size() == 209;
        },
        1);
}
BENCHMARK(BM_UdpAerosolSpectrum)->Unit(benchmark::kMicrosecond);

void BM_UdpRadonSpectrum(benchmark::State& state) {
    OverUdp(
        state, [] { return std::make_unique<sim::RadonProbe>(kAddress); },
        [](Station& station, int port) {
            return comm::ReadRadonSpectrum(station, "SA", QStringLiteral("127.0.0.2"), port, kAddress)
                .has_value();
        },
        6);
}
BENCHMARK(BM_UdpRadonSpectrum)->Unit(benchmark::kMicrosecond);

}  // namespace device_commands2_bench
