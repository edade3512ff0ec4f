/*
 * Tests the setup window's commands through setupcommands: which rights level may press each
 * button and which window a button opens, how SaveConfig limits the typed timing and writes the
 * station's file, how LoadConfig reads a picked file and turns away oversized or non-regular ones,
 * and the order of steps ResumeMeasuring runs through a SetupWindowHost. Each case builds its own
 * TempStation, so files and probe state never carry over from one case to the next. RecordingHost
 * stands in for the window and logs each callback, marking whether the cycle was still paused at
 * that moment.
 */
#include "common/LineFile.h"
#include "setup/ProbeConfigFile.h"
#include "setup/SetupCommands.h"
#include "setup/SetupWindowHost.h"
#include "support/NotAFile.h"
#include "support/TempStation.h"
#include <gtest/gtest.h>
#include <QDir>

using namespace setupcommands;

namespace {

// The cases cover levels 1 to 3: level 3 is refused writing probes and both kinds of save, but not
// loading a file, measuring or opening panels, while levels 1 and 2 may write probes.
TEST(SetupCommands, ButtonRightsByLevel) {
    const struct {
        int button;
        int level;
        const char* refusal;
    } cases[] = {
        {WriteProbes, 1, ""},
        {WriteProbes, 2, ""},
        {WriteProbes, 3, "Ke změně parametrů sond nemáte oprávnění"},
        {Save, 2, ""},
        {Save, 3, "K zápisu do CFG souboru nemáte oprávnění"},
        {SaveAs, 3, "K zápisu do CFG souboru nemáte oprávnění"},
        {LoadFile, 3, ""},
        {Measure, 3, ""},
        {Panels, 3, ""},
    };
    // The button and level are streamed on failure so the mismatching case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(RightsRefusal(c.level, c.button), QString::fromUtf8(c.refusal))
            << c.button << " at " << c.level;
    // WindowOf maps a button to the name of the window it opens; a button that opens none, such as
    // Save, gives an empty name.
    EXPECT_EQ(WindowOf(Panels), "frm_panel");
    EXPECT_EQ(WindowOf(DataPanels), "frm_panelS");
    EXPECT_EQ(WindowOf(Email), "frm_mail");
    EXPECT_EQ(WindowOf(Export), "frm_Browser");
    EXPECT_EQ(WindowOf(Save), "");
}

// Typed times are held between the floors and the longest times a loaded file may give, so
// the boxes show what is stored.
TEST(SetupCommands, SaveTakesTheBoxesWithTheirFloorsAndCeilings) {
    // Each row gives the typed timeout and period, then the line text expected in the file, which
    // is padded with one space on each side.
    const struct {
        const char* timeout;
        const char* period;
        const char* savedTimeout;
        const char* savedPeriod;
    } cases[] = {
        {"800", "5", " 800 ", " 5 "},
        {"800", "", " 800 ", " 1 "},
        {"800", "0", " 800 ", " 1 "},
        {"800", "x5", " 800 ", " 1 "},
        {"0", "300", " 1000 ", " 300 "},
        {"-5", "1.5", " 1000 ", " 1.5 "},
        {"800", "32767", " 800 ", " 32767 "},
        {"800", "32768", " 800 ", " 32767 "},
        {"800", "1E+39", " 800 ", " 32767 "},
        {"1E+39", "5", " 8.64E+07 ", " 5 "},
    };
    // For example, a period of 32768 or 1E+39 is stored as 32767, and an empty, zero or "x5"
    // period falls to 1. A timeout of 0 or -5 becomes 1000, and 1E+39 is capped at 8.64E+07.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        TempStation temp;
        TimingTexts shown;
        // StationConfigPath names the station's own DIDU.CFG; an empty return means the save went
        // through.
        EXPECT_EQ(SaveConfig(*temp.station, c.timeout, c.period, StationConfigPath(*temp.station), shown), "");
        const auto lines = linefile::Read(temp.File("DIDU.CFG"));
        ASSERT_TRUE(lines);
        ASSERT_EQ(lines->size(), probeconfig::LineCount);
        // The timeout sits on the line at CellLines and the period on the line right after it.
        EXPECT_EQ(lines->at(probeconfig::CellLines), c.savedTimeout);
        EXPECT_EQ(lines->at(probeconfig::CellLines + 1), c.savedPeriod);
        // The box afterwards shows the stored value without its padding, so a typed "x5" is shown
        // as 1.
        EXPECT_EQ(shown.dataPeriod, QString(c.savedPeriod).trimmed());
    }
}

// An existing lower-case didu.cfg is overwritten in place and no second DIDU.CFG appears; the
// saved grid also reaches station->probes.
TEST(SetupCommands, SaveWritesTheStationsOwnFileWhateverItsCase) {
    TempStation temp;
    temp.WriteFile("didu.cfg", "old\r\n");
    TimingTexts shown;
    temp.station->setupGrid.SetCell(1, 1, "TRV3D");
    temp.station->setupGrid.SetCell(1, 2, "1");
    EXPECT_EQ(SaveConfig(*temp.station, "1000", "5", StationConfigPath(*temp.station), shown).toStdString(), "");
    EXPECT_FALSE(QFile::exists(temp.File("DIDU.CFG")));
    EXPECT_TRUE(temp.ReadFile("didu.cfg").startsWith("TRV3D\r\n"));
    EXPECT_EQ(temp.station->probes[1].Type, "TRV3D");
}

// The source file is written with timeout 0 and period 0.5, and loading raises them to their
// floors of 1000 and 1. The current grid is replaced whole, so row 1 is emptied, and only the one
// probe from the file is counted.
TEST(SetupCommands, LoadShowsTheLoadedTimingWithTheFloors) {
    TempStation temp;
    ProbeGrid source;
    source.SetRowCount(66);
    source.SetCell(3, 1, "TRV4T");
    source.SetCell(3, 2, "4");
    ASSERT_TRUE(linefile::Write(temp.File("JINY.CFG"), probeconfig::Lines(source, 0, 0.5)));
    temp.station->setupGrid.SetCell(1, 1, "VASK");
    TimingTexts shown;
    EXPECT_EQ(LoadConfig(*temp.station, temp.File("JINY.CFG"), shown).toStdString(), "");
    EXPECT_EQ(shown.answerTimeout, "1000");
    EXPECT_EQ(shown.dataPeriod, "1");
    EXPECT_EQ(temp.station->setupGrid.Cell(1, 1), "");
    EXPECT_EQ(temp.station->probes[3].Type, "TRV4T");
    EXPECT_EQ(temp.station->probes.ProbeCount, 1);
}

// A picked file is outside input as another station's is: one above 1 MiB (anything but a
// configuration, under its name) is refused unread, with the reason for the message, and
// loads as an unreadable file does; one of 1 MiB to the byte is still a configuration.
TEST(SetupCommands, LoadRefusesAFileAboveOneMiBUnread) {
    // The limit is LargestStationFile: a file of exactly that size loads, and one byte more is
    // refused.
    const struct {
        const char* name;
        qint64 size;
        bool refused;
    } cases[] = {
        {"1 MiB to the byte", probeconfig::LargestStationFile, false},
        {"a byte more", probeconfig::LargestStationFile + 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempStation temp;
        ProbeGrid source;
        source.SetRowCount(66);
        source.SetCell(3, 1, "TRV4T");
        source.SetCell(3, 2, "4");
        // A valid configuration with timeout 700 and period 6 is padded with spaces up to the
        // case's size, so the size is the only difference between the two cases.
        QByteArray bytes = linefile::Join(probeconfig::Lines(source, 700, 6), linefile::LastLine::Terminated);
        bytes += QByteArray(c.size - bytes.size(), ' ');
        temp.WriteFile("VELKY.CFG", bytes);
        TimingTexts shown;
        const QString error = LoadConfig(*temp.station, temp.File("VELKY.CFG"), shown);
        // A refused file leaves no probes and the period box at its floor of 1, as an unreadable
        // file does; the accepted file shows its own period of 6.
        if (c.refused) {
            EXPECT_EQ(error, "Soubor " + temp.File("VELKY.CFG") +
                                 QString::fromUtf8(" je větší než 1 MiB, takový soubor stanice nepíše"));
            EXPECT_EQ(temp.station->probes.ProbeCount, 0);
            EXPECT_EQ(temp.station->setupGrid.Cell(3, 1), "");
            EXPECT_EQ(shown.dataPeriod, "1");
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(temp.station->probes[3].Type, "TRV4T");
            EXPECT_EQ(shown.dataPeriod, "6");
        }
    }
}

// A picked file may lie in another station's folder: only a regular file is read, so that a
// device, or a named pipe, whose opening would hold the station for good, loads at once as an
// unreadable file does.
TEST(SetupCommands, LoadOfAnythingButARegularFileIsUnreadable) {
    // Each kind gets a fresh station. The result must be the unreadable-file message, with no
    // probes counted and the period box at its floor.
    for (const NotAFile kind : {NotAFile::LinkToDevZero, NotAFile::NamedPipe}) {
        SCOPED_TRACE(NotAFileName(kind));
        TempStation temp;
        const QString path = temp.File("JINY.CFG");
        NotAFileAt at(kind, path);
        ASSERT_TRUE(at.Made());
        TimingTexts shown;
        EXPECT_EQ(LoadConfig(*temp.station, path, shown), QString::fromUtf8("Soubor %1 nelze přečíst").arg(path));
        EXPECT_EQ(temp.station->probes.ProbeCount, 0);
        EXPECT_EQ(shown.dataPeriod, "1");
    }
}

// Records the steps of "&Měření" with the cycle's pause flag as each one saw it.
class RecordingHost : public SetupWindowHost {
public:
    // Holds the station by reference, so each note reads the pause flag as it stands at that
    // callback.
    explicit RecordingHost(Station& s) : station(s) {}
    void MinimiseSetup() override { Note("minimise"); }
    void PutAwayBarGraph() override { Note("barAway"); }
    void RestoreBarGraph() override { Note("barBack"); }
    void UnlockMainMenus() override { Note("unlock"); }
    void ResetCommandMenu() override { Note("menu"); }
    void OpenWindow(const QString& name) override { Note(name); }
    void ProcessEvents() override { Note("events"); }
    // A step seen after the pause was cleared gets a trailing "!". None of the expected steps
    // carry one, so the pause must be cleared only after the last host callback.
    void Note(const QString& step) {
        steps << step + (station.cycle.CyclePaused ? "" : "!");
    }
    Station& station;
    QStringList steps;
};

TEST(SetupCommands, MeasuringResumesWithEverythingResetAndThePauseClearedLast) {
    TempStation temp;
    Station& st = *temp.station;
    st.cycle.CyclePaused = true;
    st.cycle.ElapsedPeriods = 7;
    st.cycle.FailureCount[3] = 2;
    st.cycle.AccumulatedValue[3] = 5;
    st.cycle.AlarmEpisode[64] = 3;
    st.cycle.BarRowLoaded[5] = true;
    st.probes[4].DeviceCode = "TRV4T v 2.1";
    st.probes[4].Type = "TRV4T";
    st.probes[4].Connection = "RANDOM";  // not asked: keeps "?"
    RecordingHost host(st);
    // Expected order: minimise the setup window, run events, put the bar graph away and bring it
    // back around the menu unlock, reset the command menu, then run events once more.
    ResumeMeasuring(st, host);
    EXPECT_EQ(host.steps, (QStringList{"minimise", "events", "barAway", "unlock", "barBack", "menu", "events"}));
    EXPECT_FALSE(st.cycle.CyclePaused);
    // The elapsed period count restarts at 1, not 0, while failure counts, accumulated values,
    // alarm episodes and loaded bar rows go back to zero or false.
    EXPECT_EQ(st.cycle.ElapsedPeriods, 1);
    EXPECT_EQ(st.cycle.FailureCount[3], 0);
    EXPECT_EQ(st.cycle.AccumulatedValue[3], 0);
    EXPECT_EQ(st.cycle.AlarmEpisode[64], 0);
    EXPECT_FALSE(st.cycle.BarRowLoaded[5]);
    // Device codes return to "?" both for probe 4, which had one, and for probe 64.
    EXPECT_EQ(st.probes[4].DeviceCode, "?");
    EXPECT_EQ(st.probes[64].DeviceCode, "?");
}

}  // namespace
