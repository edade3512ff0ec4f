// Cost of one cycle request of each device family, per transaction, against the device
// simulator over loopback UDP (the device answering at once): building the request, sending
// it, assembling and decoding the answer. The simulator runs in its own thread; station_us is
// the CPU time of the station's thread alone.
#include "BenchSupport.h"
#include "comm/ProbeTransaction.h"
#include "comm/TransactionState.h"
#include "sim/DataCollectionModuleSim.h"

namespace device_commands_bench {

using namespace benchsupport;

struct Device {
    const char* model;
    int address;
};
constexpr Device kDevices[] = {{"trv4t", 1}, {"vask", 2},  {"zi16", 3}, {"omra", 4},
                               {"dax2", 6},  {"elb8", 8},  {"elb2", 9}, {"qn_oj1", 11},
                               {"trv3d", 12}};

// Every family on one line; the data-collection module holds one stored record.
void AddDevices(sim::SimUdpLine& line) {
    for (const Device& d : kDevices) line.addDevice(QString::fromLatin1(d.model), d.address);
    auto* module = line.deviceAs<sim::DataCollectionModule>(2);
    sim::DataCollectionModule::Record record;
    record.time = QDateTime(QDate(2026, 3, 1), QTime(10, 1, 0));
    record.values[3] = 42.0f;
    module->records.append(record);
}

struct Polled {
    const char* code;
    int address;
    double frameValues[3];
};
constexpr Polled kCodes[] = {
    {"N", 1, {}},              // TRV4T
    {"D_TRV3D", 12, {}},       // TRV3D
    {"N_ZI16", 3, {}},         // ZI16, unframed
    {"OMRA", 4, {}},           // single-value
    {"D_DAX2", 6, {}},         // single-value, five counters
    {"D8", 8, {}},             // eight-input interface
    {"D1", 9, {}},             // two-input interface
    {"D_QN_OJ1", 11, {}},      // module input
    {"S_VASK", 2, {}},         // data-collection module: state
    {"D_VASK", 2, {3}},        //   channel data
    {"Zd_VASK", 2, {0, 1, 3}}, //   stored record value
};

void BM_CycleRequest(benchmark::State& state) {
    const Polled& polled = kCodes[state.range(0)];
    state.SetLabel(polled.code);
    SimulatorThread sim(AddDevices);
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
        for (int k = 0; k < 3; ++k) station.comm.FrameValues[k + 1] = polled.frameValues[k];
        QByteArray command = polled.code;
        QByteArray answer;
        QString folder;
        ProbeTransaction(station, command, answer, qint16(polled.address), QStringLiteral("bench"),
                         sim.Port(), link, folder);
        if (answer.isEmpty() || answer.startsWith("ERR")) ++failures;
        if ((state.iterations() & 63) == 0) station.comm.monitor.ClearPanes();
    }
    state.counters["station_us"] = cpu.ElapsedUs() / Rounds(state);
    state.counters["failures"] = double(failures);
}
BENCHMARK(BM_CycleRequest)->DenseRange(0, int(std::size(kCodes)) - 1)->Unit(benchmark::kMicrosecond);

}  // namespace device_commands_bench
