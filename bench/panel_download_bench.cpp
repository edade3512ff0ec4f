// The start-up download of a display panel's records: 500 records of 16 channels from the
// simulated panel into the probes' databases of the year, with the shared-folder copy off
// and on. Start-up waits for it, so the whole download is timed (wall clock).
#include "BenchSupport.h"
#include "archive/ArchiveDbFiles.h"
#include "devices/PanelLink.h"
#include "devices/PanelRecordDownload.h"
#include "devices/RecordDownloadAsker.h"
#include "shell/Station.h"
#include "sim/PanelSim.h"
#include <QDir>
#include <QElapsedTimer>

namespace panel_download_bench {

constexpr int Records = 500;

// The simulator holds one panel at address 4 with 500 records ten minutes apart from the start of
// 2026. Each channel word is fixed at 100 plus its index, so channel 0 reads 100 and channel 15
// reads 115.
void Download(benchmark::State& state, bool copy, bool store = true) {
    benchsupport::SimulatorThread simulator([](sim::SimUdpLine& line) {
        auto* panel = static_cast<sim::Hur16Panel*>(line.addDevice(std::make_unique<sim::Hur16Panel>(4)));
        const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
        for (int r = 0; r < Records; ++r) {
            sim::Hur16Panel::Record record;
            record.time = start.addSecs(600 * r);
            for (int ch = 0; ch < 16; ++ch) record.words[size_t(ch)] = quint16(100 + ch);
            panel->records.append(record);
        }
    });
    if (!simulator.Start()) {
        state.SkipWithError("no simulator port");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        // Every round builds a fresh station, its 2026 year folder, and a share folder with its
        // DATABASE subfolder, so no round finds what an earlier one stored.
        benchsupport::LoopbackStation bench;
        Station& st = bench.station;
        QDir().mkpath(archivefiles::YearFolder(bench.dir.path(), 2026));
        QTemporaryDir share;
        QDir().mkpath(share.filePath(QStringLiteral("DATABASE")));
        st.archive.SharePath = share.path();
        st.archive.ShareEnabled[0] = copy ? 1 : 0;
        st.cycle.DataPeriod = 60;
        PanelRecord panel;
        panel.Address = 4;
        panel.Port = QStringLiteral("127.0.0.2:%1").arg(simulator.Port());
        for (int ch = 1; ch <= 16; ++ch) {
            st.probes[ch].Active = true;
            st.probes[ch].Type = QStringLiteral("TRV3D");
            // When storing, the lines read "01 : S" to "16 : S", with the channel number padded to
            // two digits.
            panel.Lines[size_t(ch)] = store ? QStringLiteral("%1 : S").arg(ch, 2, 10, QLatin1Char('0'))
                                            : QStringLiteral("?");
        }
        ScriptedRecordDownloadAsker asker;
        // The asker answers Yes to the download question from its script.
        asker.actions = {ScriptedRecordDownloadAsker::Action::Yes};
        st.devices.recordAsker = &asker;
        SelectPanelLink(st, panel);
        st.devices.PanelAddress = 4;
        // Only DownloadPanelRecords is timed; with UseManualTime the set-up above stays out of the
        // reported time.
        QElapsedTimer t;
        t.start();
        const QString result = DownloadPanelRecords(st, panel);
        seconds = t.elapsed() / 1000.0;
        state.SetIterationTime(seconds);
        // A non-empty result is the download's error text, and it skips the benchmark.
        if (!result.isEmpty()) state.SkipWithError(qPrintable(result));
    }
    state.counters["seconds"] = seconds;
    // With one iteration, seconds is that single download: 2 s would give 4 ms a record.
    state.counters["ms_per_record"] = seconds * 1000.0 / Records;
}

void DownloadCopyOff(benchmark::State& state) { Download(state, false); }
void DownloadCopyOn(benchmark::State& state) { Download(state, true); }
// The requests alone: every channel "?", nothing stored.
void ReadOnly(benchmark::State& state) { Download(state, false, false); }

BENCHMARK(ReadOnly)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(DownloadCopyOff)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(DownloadCopyOn)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace panel_download_bench
