// The configuration grid with its window shown (offscreen): a whole "DIDU.CFG" loaded and
// repainted, and a 64 x 17 block pasted through the block keys with the view attached.
#include "common/LineFile.h"
#include "setup/GridBlockKeys.h"
#include "setup/ProbeConfigFile.h"
#include "setup/ProbeGrid.h"
#include "setup/SetupCommands.h"
#include "setup/ui/SetupWindowCommands.h"
#include "setup/ui/frm_SETUP.h"
#include "shell/Station.h"
#include "shell/ui/MDI_hlavni.h"
#include <QApplication>
#include <QMdiArea>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace setup_grid_gui_bench {

// Members are initialised in declaration order, so dir, clock and prompt exist before station uses
// them, and station exists before main.
struct ShownSetup {
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0))};
    ScriptedPrompt prompt;
    Station station{dir.path(), clock, prompt};
    MDI_hlavni main{station, [](int) {}};
    frm_SETUP* window = nullptr;

    ShownSetup() {
        ProbeGrid full;
        // Rows 1 to 65 are filled, each of the 17 cells holding text with its row and column. The
        // grid is written as DIDU.CFG before the window is opened.
        full.SetRowCount(66);
        for (int r = 1; r <= 65; ++r)
            for (int c = 1; c <= 17; ++c)
                full.SetCell(r, c, QStringLiteral("Sonda %1 pole %2 text").arg(r).arg(c));
        linefile::Write(dir.filePath("DIDU.CFG"), probeconfig::Lines(full, 1000, 10));
        RegisterSetupWindowCommands(main, station);
        main.resize(1600, 900);
        main.show();
        main.LoadSetupForm();
        main.RunCommand(QStringLiteral("frm_SETUP"));
        // The window is looked up among the MDI area's children after the frm_SETUP command has
        // opened it.
        window = main.MdiArea()->findChild<frm_SETUP*>();
        QCoreApplication::processEvents();
    }
};

void BM_LoadFullConfigIntoShownWindow(benchmark::State& state) {
    ShownSetup s;
    const QString file = s.dir.filePath("DIDU.CFG");
    for (auto _ : state) {
        setupcommands::TimingTexts shown;
        // Each round reloads the same file, then repaints and drains events so that the redraw is
        // counted.
        setupcommands::LoadConfig(s.station, file, shown);
        s.window->repaint();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_LoadFullConfigIntoShownWindow)->Unit(benchmark::kMillisecond);

void BM_PasteWholeGridBlock(benchmark::State& state) {
    ShownSetup s;
    GridBlockKeys keys;
    // first is the grid's current 64 × 17 block as text. second differs from it in every cell,
    // because each cell holds the word "text".
    const QString first = keys.Copy(s.station.setupGrid, {1, 1, 64, 17});
    const QString second = QString(first).replace(QStringLiteral("text"), QStringLiteral("jiný"));
    bool odd = false;
    for (auto _ : state) {
        // Every round changes every cell, so none is skipped as unchanged.
        odd = !odd;
        // odd is true in the first round, so that round pastes second, and even the first round
        // changes the cells that first was copied from.
        keys.Paste(s.station.setupGrid, 1, {1, 1, 1, 1}, 1, 1, odd ? second : first);
        s.window->Grid()->repaint();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PasteWholeGridBlock)->Unit(benchmark::kMillisecond);

}  // namespace setup_grid_gui_bench
