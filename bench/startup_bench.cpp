// Start-up of a station on an empty folder, and the memory it holds afterwards.
//
//   BM_StartupToFirstTick: the start-up sequence in-process (users, settings files, the 64
//   yearly databases, the first cycle) and the first tick of the main timer.
//   BM_StationExecutable: the real program, offscreen, from launch until its start-up has
//   armed the main timer; reports its resident memory then (rss_kib).
#include "BenchSupport.h"
#include "cycle/DataCycle.h"
#include "shell/MainTick.h"
#include "shell/StartupSequence.h"
#include "shell/Station.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace startup_bench {

using benchsupport::ResidentKiB;

void BM_StartupToFirstTick(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        SystemClock clock;
        ScriptedPrompt prompt;
        Station station(dir.path(), clock, prompt);
        StartupWindows windows;
        state.ResumeTiming();

        StartupSequence(station, windows, [&](int first) { RunDataCycle(station, first); }).Run();
        MainTick(station, [&](int first) { RunDataCycle(station, first); }, nullptr).Tick();
    }
    state.counters["rss_kib"] = double(ResidentKiB("/proc/self/status"));
}
BENCHMARK(BM_StartupToFirstTick)->Unit(benchmark::kMillisecond)->Iterations(5);

QString StationExecutable() {
    const QString fromEnv = qEnvironmentVariable("ZOLT_BIN");
    if (!fromEnv.isEmpty()) return fromEnv;
    return QDir(QCoreApplication::applicationDirPath()).filePath("../src/zolt");
}

void BM_StationExecutable(benchmark::State& state) {
    qint64 rss = -1;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir, logs;
        QProcess zolt;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ZOLT_PROMPT_LOG", logs.filePath("prompts.log"));
        zolt.setProcessEnvironment(env);
        state.ResumeTiming();

        zolt.start(StationExecutable(), {dir.path()});
        QByteArray out;
        while (!out.contains("station running") && zolt.state() != QProcess::NotRunning) {
            zolt.waitForReadyRead(50);
            out += zolt.readAllStandardOutput();
        }

        state.PauseTiming();
        if (!out.contains("station running")) {
            state.SkipWithError("the station did not start");
            break;
        }
        rss = ResidentKiB(QStringLiteral("/proc/%1/status").arg(zolt.processId()));
        zolt.terminate();
        zolt.waitForFinished(30000);
        state.ResumeTiming();
    }
    state.counters["rss_kib"] = double(rss);
}
BENCHMARK(BM_StationExecutable)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace startup_bench
