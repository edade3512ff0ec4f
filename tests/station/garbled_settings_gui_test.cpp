// The demonstration station started the way the program starts it, with settings files that
// were edited by hand or damaged: window positions no screen has, a data period of 1E+39 s
// and a probe row with limits and a range of 1E+30. What no window or cycle can use is set
// aside and named in the banner; the station measures, feeds its data panel and leaves a
// window layout that reads back whole.
#include "DemoStation.h"
#include "app/ui/WindowCommands.h"
#include "archive/ArchiveAppend.h"
#include "common/LineFile.h"
#include "common/Numbers.h"
#include "cycle/DataCycle.h"
#include "devices/DataPanelFile.h"
#include "setup/ProbeConfigFile.h"
#include "setup/ProbeGrid.h"
#include "shell/StartupSequence.h"
#include "shell/Station.h"
#include "shell/WindowLayoutFile.h"
#include "shell/ui/MDI_hlavni.h"
#include "support/TempStation.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <gtest/gtest.h>
#include <memory>

namespace {

class GarbledSettingsStation : public ::testing::Test {
protected:
    void SetUp() override {
        CopyDemonstrationStation(ts);
        // Top and width beyond every screen; left and height where a window can be.
        ts.WriteFile("ZOLT.INI",
                     "[FRM_hlavni WINDOWSTATE]\r\n 0 \r\n[FRM_hlavni TOP]\r\n 1E+30 \r\n"
                     "[FRM_hlavni LEFT]\r\n 1500 \r\n[FRM_hlavni WIDTH]\r\n 3E+09 \r\n"
                     "[FRM_hlavni HEIGHT]\r\n 9000 \r\n[FRM_bargraf WINDOWSTATE]\r\n 0 \r\n"
                     "[FRM_mapa_1 WINDOWSTATE]\r\n 0 \r\n[FRM_mapa_2 WINDOWSTATE]\r\n 0 \r\n"
                     "[FRM_hlavni ARRANGE]\r\n 0 \r\n");
        GarbleProbeConfig();
        // A data panel showing the two garbled probes, so that the cycle builds their
        // telegrams; it has no link, so nothing is sent.
        st.panels.DataPanel.Name = QStringLiteral("Hala");
        st.panels.DataPanel.Address = 7;
        st.panels.DataPanelLineCount = 2;
        st.panels.DataPanel.Lines[1] = QStringLiteral("01 : sonda");
        st.panels.DataPanel.Lines[2] = QStringLiteral("02 : sonda");
        st.panels.DataPanelSendEnabled = true;
        ASSERT_EQ(SaveDataPanelTable(st), "");
        st.panels = {};

        main = std::make_unique<MDI_hlavni>(st, [this](int first) { RunDataCycle(st, first); });
        main->SetEndProgram([this] { ++ends; });
        RegisterWindowCommands(*main, st);
        StartupSequence startup(st, *main, [this](int first) { RunDataCycle(st, first); });
        startup.Run();
        // Cycles run when the test says so.
        main->LongTimer1().SetEnabled(false);
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        CloseStationWindows(main);
    }

    // Period 1E+39 s; slot 1 with alarm limits of 1E+30, slot 2 with a range of 1E+30.
    void GarbleProbeConfig() {
        QStringList lines = linefile::Read(ts.File("DIDU.CFG")).value_or(QStringList());
        ASSERT_GE(lines.size(), probeconfig::LineCount);
        auto cell = [&](int row, int column) -> QString& {
            return lines[probeconfig::LinesPerBlock * (row - 1) + column - 1];
        };
        for (int column : {ProbeGrid::ColAlarm1, ProbeGrid::ColAlarm2, ProbeGrid::ColAlarm3})
            cell(1, column) = QStringLiteral("1E+30");
        for (int column : {ProbeGrid::ColRangeMin, ProbeGrid::ColRangeMax})
            cell(2, column) = QStringLiteral("1E+30");
        lines[probeconfig::CellLines + 1] = QStringLiteral(" 1E+39 ");
        ASSERT_TRUE(linefile::Write(ts.File("DIDU.CFG"), lines));
    }

    TempStation ts;
    Station& st = *ts.station;
    std::unique_ptr<MDI_hlavni> main;
    int ends = 0;
};

TEST_F(GarbledSettingsStation, UnusableValuesAreSetAsideAndNamedAndTheStationMeasures) {
    const QStringList banner = st.status.WarningHistory();
    const QString shown = banner.join(QStringLiteral(" | "));
    EXPECT_TRUE(banner.contains(QString::fromUtf8("Soubor ZOLT.INI: chybná hodnota na řádku 4, 8")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8("DIDU.CFG: perioda měření 1E+39 s je delší než 32767 s, platí 32767 s")))
        << shown.toStdString();

    // Without a usable top and width the main window keeps the top and width the start-up
    // gave it: on the screen, no larger than a desktop. The usable left and height hold.
    const QRect screen = main->screen()->availableGeometry();
    const QRect at = main->geometry();
    EXPECT_TRUE(screen.contains(at.topLeft()) && at.width() <= 4000 && at.height() <= 4000)
        << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    EXPECT_EQ(at.x(), 1500 / 15);
    EXPECT_EQ(at.height(), 9000 / 15);

    // A cycle that covers two periods credits each probe two of the longest periods.
    EXPECT_EQ(st.cycle.DataPeriod, 32767);
    st.cycle.ResetProbeCounters();  // what the start-up's own cycle gathered is not counted
    st.cycle.ElapsedPeriods = 2;
    int first = 0;
    RunDataCycle(st, first);
    EXPECT_EQ(st.archive.RecordMeasuringTime, 2 * 32767);
    // Every record carries the period in a 16-bit column: at the longest period it is stored.
    st.archive.RecordTime = QDateTime::currentDateTime();
    EXPECT_EQ(AppendArchiveRecord(st, 1, DuplicateCheck::None), AppendResult::Stored)
        << st.status.PanelText(1).toStdString();
    for (int slot : {1, 2}) {
        const QString value = st.displays.BarGraph.Row(slot).ValueText;
        EXPECT_TRUE(numbers::IsNumber(value)) << slot << ": " << value.toStdString();
    }

    // The close box writes the layout of the window as it stands; it reads back whole.
    ts.prompt.answers = {true};
    main->close();
    ASSERT_EQ(ends, 1);
    WindowLayout written;
    EXPECT_EQ(ReadWindowLayoutFile(ts.File("ZOLT.INI"), written), "");
    EXPECT_TRUE(written.MainTop && written.MainLeft && written.MainWidth && written.MainHeight);
}

}  // namespace
