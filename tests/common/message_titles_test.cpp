/*
 * Runs, on a fresh temporary station, each station action that shows message boxes, and compares
 * the boxes the station's prompt recorded with the expected list. Each expected box is written as
 * "title|text". "%STATION%" in a text or in a folder answer stands for that run's temporary folder
 * and is swapped in before use. A road with a folder answer has it queued for the dialog before
 * the action runs.
 */
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveQuery.h"
#include "comm/ShareSetup.h"
#include "devices/DataPanelSettings.h"
#include "devices/PanelSettings.h"
#include "devices/ProbeSearch.h"
#include "devices/RadonWindow.h"
#include "devices/SpectroProbeSetup.h"
#include "displays/SituationMaps.h"
#include "displays/TrendRecorder.h"
#include "shell/PasswordChange.h"
#include "support/QStringPrinter.h"
#include "support/TempStation.h"
#include <QDir>
#include <gtest/gtest.h>
#include <functional>
#include <numeric>
#include <optional>

namespace {

// A message box whose text comes with no title of its own asks under "Dotaz" and tells
// everything else (a warning, an error, a notice) under "Varování", whichever part of the
// station shows it. A box told under the default title carries the program's name.
TEST(MessageTitles, BoxesWithoutATitleOfTheirOwnAskUnderDotazAndWarnUnderVarovani) {
    // Probe 1 gets its name before the trend window is loaded, and the first item is ticked only
    // after loading. Roads that need a probe chosen before StartTrend share this step.
    const auto chooseFirstTrendProbe = [](Station& st) {
        st.probes[1].Name = QStringLiteral("Vrátnice");
        trend::LoadWindow(st);
        st.displays.Trend.Items.at(0).Checked = true;
    };
    const struct {
        const char* road;
        std::function<void(Station&)> run;
        QStringList asked;
        // Left empty by the roads that open no folder dialog. When it is set, the answer is queued
        // in ts.prompt.files before the road runs.
        std::optional<QString> folderChosen = {};  // the folder dialog's answer, if it opens
    } roads[] = {
        {"map picture double-clicked",
         [](Station& st) {
             // The double-click is made at access level 1. The box expected is the question about
             // moving the probes home.
             st.AccessLevel = 1;
             maps::DoubleClickPicture(st, 1);
         },
         {QStringLiteral("Dotaz|Přejete si přesunout sondy do základní polohy ?")}},
        {"trend started without a probe",
         [](Station& st) {
             st.probes[1].Name = QStringLiteral("Vrátnice");
             trend::LoadWindow(st);
             trend::StartTrend(st);
         },
         {QStringLiteral("Varování|Nemáte vybranou žádnou sondu !")}},
        {"trend file name with a folder",
         [&](Station& st) {
             chooseFirstTrendProbe(st);
             // "../x" holds a folder separator, so StartTrend refuses the name with a warning.
             st.displays.Trend.Text1 = QStringLiteral("../x");
             trend::StartTrend(st);
         },
         {QStringLiteral("Varování|Název souboru nesmí obsahovat složku (\"/\" nebo \"\\\") !")}},
        {"trend started again after two points",
         [&](Station& st) {
             // The PRUBEH folder is made for the trend's file. Two steps and a stop come before
             // the second StartTrend because the question to continue is what that restart is
             // expected to ask.
             QDir(st.folder.Root()).mkdir(QStringLiteral("PRUBEH"));
             st.cycle.DataPeriod = 10;
             chooseFirstTrendProbe(st);
             trend::StartTrend(st);
             trend::TrendStep(st);
             trend::TrendStep(st);
             trend::StopTrend(st);
             trend::StartTrend(st);
         },
         {QStringLiteral("Dotaz|Přejete si pokračovat v měření ?")}},
        {"password typed twice differently",
         [](Station& st) { PasswordChange(st, st.users[1].Name).Apply(QStringLiteral("a"), QStringLiteral("b")); },
         {QStringLiteral("Varování|Hesla se neshodují !")}},
        {"empty password",
         [](Station& st) { PasswordChange(st, st.users[1].Name).Apply({}, {}); },
         {QStringLiteral("Varování|Heslo nesmí být prázdné !")}},
        {"spectrometric probe window without its probe",
         [](Station& st) { SpectroProbeSetup(st, {}).Load(); },
         {QStringLiteral("Varování|") + NoServiceProbeText(QStringLiteral("KOB2 / KOB3"))}},
        {"archive database over an existing file, under the default title",
         [](Station& st) {
             // The file is made and held open at the database's name first, so CreateArchiveDb
             // meets an existing file. The box it shows uses the default title.
             QFile existing(st.folder.File(QStringLiteral("S01_2026.MDB")));
             ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
             CreateArchiveDb(st, 1, existing.fileName());
         },
         {QStringLiteral("ZOLT|Soubor %STATION%/S01_2026.MDB již existuje.")}},
        {"archive query of more probes than the graph holds",
         [](Station& st) {
             // One more probe is ticked than the graph holds. For example, iota fills the list
             // with 1..16, and the expected text says 16 were chosen and only the first 15 are
             // shown.
             std::vector<int> ticked(ArchiveState::GraphSeriesCount + 1);
             std::iota(ticked.begin(), ticked.end(), 1);
             const QDateTime from(QDate(2026, 3, 1), QTime(0, 0));
             RunArchiveQuery(st, {from, from.addDays(1), ticked});
         },
         {QStringLiteral("Varování|Vybráno je 16 sond; zobrazí se jen prvních 15.")}},
        {"data panel address out of range",
         [](Station& st) {
             DataPanelSettings panel(st);
             // "300" lies outside 0..255, so Save shows the warning and saves nothing.
             panel.Address = QStringLiteral("300");
             panel.Save();
         },
         {QStringLiteral("Varování|Adresa \"300\" musí být číslo 0 až 255. Nic nebylo uloženo.")}},
        {"display panel address out of range",
         [](Station& st) {
             PanelSettings panels(st);
             // The same range check per panel, so the text names panel no. 1.
             panels[1].Address = QStringLiteral("300");
             panels.Save();
         },
         {QStringLiteral("Varování|Panel č.1: adresa \"300\" musí být číslo 0 až 255. Nic nebylo uloženo.")}},
        // The box that follows a failed build keeps the program's name as its title.
        {"display panel configuration naming no probe",
         [](Station& st) {
             PanelSettings panels(st);
             panels[1].Address = QStringLiteral("1");
             // "99 : Nikde" points past probes 1..65. The build therefore fails, and two boxes
             // follow in order: the warning, then the default-titled notice.
             panels[1].Probes = {QStringLiteral("99 : Nikde")};
             panels.WriteConfiguration(1);
         },
         {QStringLiteral("Varování|Kanál 1: \"99 : Nikde\" neodkazuje na sondu 1..65."),
          QStringLiteral("ZOLT|Něco se nepovedlo, panel nelze nakonfigurovat.")}},
        {"radon probe's hidden write button",
         [](Station& st) { radon::PressHiddenWrite(st); },
         {QStringLiteral("Varování|Tato funkce není přístupná !")}},
        {"shared folder chosen",
         [](Station& st) { sharesetup::ChooseFolder(st); },
         {QStringLiteral("Výběr adresáře|"),
          QStringLiteral("Varování|Adresář byl vybrán a je to : %STATION%/sdilena")},
         QStringLiteral("%STATION%/sdilena")},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        TempStation ts;
        // Used both for the folder answer and for every expected box, because each run's temporary
        // folder path differs.
        const auto inStation = [&](QString text) {
            return text.replace(QStringLiteral("%STATION%"), ts.dir.path());
        };
        if (r.folderChosen) ts.prompt.files.push_back(inStation(*r.folderChosen));
        r.run(*ts.station);
        QStringList asked;
        for (const QString& box : r.asked) asked << inStation(box);
        // The whole ordered list must match, so an extra, missing or reordered box fails the road.
        EXPECT_EQ(ts.prompt.asked, asked);
    }
}

}  // namespace
