#pragma once
// What the benchmarks share: the device simulator in a thread of its own, the CPU time of the
// station's thread alone, a station talking over loopback, resident memory, and main() of the benchmarks of logic.
#include "common/Clock.h"
#include "common/Prompt.h"
#include "shell/Station.h"
#include "sim/SimServer.h"
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <functional>

#include <QDateTime>
#include <QString>

namespace benchsupport {

// CPU time of the calling thread in nanoseconds: a simulator thread is not counted.
qint64 ThreadCpuNs();

// CPU time the calling thread has spent since construction.
class ThreadCpuTime {
public:
    ThreadCpuTime();
    double ElapsedUs() const;

private:
    qint64 startNs_;
};

// The benchmark's rounds as a divisor: at least one.
double Rounds(const benchmark::State& state);

// The simulator in its own thread with one UDP line on 127.0.0.2; `addDevices` puts the
// devices on the line from inside that thread. Stops the thread when destroyed.
class SimulatorThread : public QThread {
public:
    explicit SimulatorThread(std::function<void(sim::SimUdpLine&)> addDevices);
    ~SimulatorThread() override;
    // Starts the thread and waits for the line; false when no port could be had.
    bool Start();
    quint16 Port() const { return port_; }

protected:
    void run() override;

private:
    std::function<void(sim::SimUdpLine&)> addDevices_;
    sim::SimUdpLine* line_ = nullptr;
    quint16 port_ = 0;
    QSemaphore ready_;
};

// A station on a temporary folder that talks to devices from 127.0.0.1, any local port,
// waiting a second for an answer.
struct LoopbackStation {
    LoopbackStation();
    QTemporaryDir dir;
    SystemClock clock;
    ScriptedPrompt prompt;
    Station station;
};

// Resident memory in KiB from a /proc/<pid>/status file; -1 when it cannot be read.
qint64 ResidentKiB(const QString& statusFile);

// Runs the registered benchmarks inside a Qt application; the benchmark's main().
int RunBenchmarks(int argc, char** argv);

// Makes slot `slot`'s database of `start`'s year hold `records` one-minute records from
// `start`, written in one transaction.
void FillMinuteRecords(const QString& root, int slot, const QDateTime& start, int records);

}  // namespace benchsupport
