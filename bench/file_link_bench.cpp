// The communication log at its worst (the main file and 99 overflow files full, so every line
// looks at 100 files first) and a client station's cycle over 64 probes that another station
// serves through one current-data file.
#include "BenchSupport.h"
#include "comm/CommLog.h"
#include "common/Numbers.h"
#include "cycle/DataCycle.h"
#include <QDateTime>
#include <QDir>
#include <QFile>

namespace file_link_bench {

using namespace benchsupport;

constexpr int Probes = 64;

bool Sized(const QString& path, qint64 size) {
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.resize(size);
}

void BM_CommLogLineWithNinetyNineFullFiles(benchmark::State& state) {
    QTemporaryDir dir;
    SystemClock clock;
    ScriptedPrompt prompt;
    Station station(dir.path(), clock, prompt);
    station.comm.CommLogEnabled = 1;
    bool ready = Sized(dir.filePath("LOG_ZOLTS.TXT"), commlog::FileLimit);
    for (int n = 0; n < 99; ++n)
        ready = ready && Sized(dir.filePath(QStringLiteral("LOG_ZOLTS(%1).TXT").arg(n, 2, 10, QLatin1Char('0'))),
                               commlog::FileLimit);
    if (!ready) {
        state.SkipWithError("sparse files could not be made");
        return;
    }
    const QString line = QStringLiteral("A: 5  64 5 0 1 68 69  Port: RS485 : 3\r\n");
    qint64 lost = 0;
    for (auto _ : state)
        if (!commlog::WriteCommLog(station, line)) ++lost;
    state.counters["lines_lost"] = double(lost);
}
BENCHMARK(BM_CommLogLineWithNinetyNineFullFiles)->Unit(benchmark::kMicrosecond);

// The server's line of its `round`-th cycle, ten seconds apart.
QByteArray ServerLine(int round) {
    const QDateTime stamp = QDateTime(QDate(2026, 12, 13), QTime(0, 10)).addSecs(10 * qint64(round));
    QByteArray line = stamp.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toLatin1();
    line += QByteArray(Probes, 'M');
    for (int p = 1; p <= Probes; ++p) line += '|' + numbers::FormatExp4(p * 1.5).toLatin1();
    return line + "\r\n";
}

void BM_CycleOver64ServedProbes(benchmark::State& state) {
    QTemporaryDir server;
    // The server publishes before each of this station's cycles, as one publishing every 10 s
    // read by a station measuring every 10 s.
    int published = 0;
    auto publish = [&] {
        QFile akt(server.filePath("DIDU.AKT"));
        return akt.open(QIODevice::WriteOnly) && akt.write(ServerLine(++published)) > 0;
    };
    if (!publish()) {
        state.SkipWithError("no server file");
        return;
    }
    QTemporaryDir dir;
    SystemClock clock;
    ScriptedPrompt prompt;
    Station station(dir.path(), clock, prompt);
    for (int slot = 1; slot <= Probes; ++slot) {
        ProbeRecord& p = station.probes[slot];
        p.Type = QStringLiteral("TRV3D");
        p.Address = std::int16_t(slot);
        p.Connection = QStringLiteral("FILE:") + server.path();
        p.Configuration = QStringLiteral("TRV3D - FILE:K%1").arg(slot, 2, 10, QLatin1Char('0'));
        station.setupGrid.SetCell(slot, ProbeGrid::ColConfiguration, p.Configuration);
        p.Active = true;
        p.Unit = QStringLiteral("uSv/h");
        p.RangeMin = 0.01f;
        p.RangeMax = 1000;
        p.Alarm1 = 500;
        p.Alarm2 = 600;
        p.Alarm3 = 700;
        p.EmailSignal = QStringLiteral("Ne / Ne");
    }
    int firstCycle = 0;
    RunDataCycle(station, firstCycle);
    publish();
    RunDataCycle(station, firstCycle);  // the server seen to publish
    qint64 notServed = 0;
    double publishingUs = 0;  // the server's work, done on this thread: not the station's
    const ThreadCpuTime cpu;
    for (auto _ : state) {
        state.PauseTiming();
        const ThreadCpuTime publishing;
        publish();
        publishingUs += publishing.ElapsedUs();
        state.ResumeTiming();
        RunDataCycle(station, firstCycle);
        for (int slot = 1; slot <= Probes; ++slot)
            if (station.cycle.StatusOf(slot) != QLatin1Char('M')) ++notServed;
    }
    const double cpuUs = cpu.ElapsedUs() - publishingUs;
    state.counters["station_us_per_probe"] = cpuUs / Rounds(state) / Probes;
    state.counters["probes_not_served"] = double(notServed);
}
BENCHMARK(BM_CycleOver64ServedProbes)->Unit(benchmark::kMillisecond);

}  // namespace file_link_bench
