#include "devices/ProbeSearch.h"
#include "devices/SpectroProbeSetup.h"
#include "displays/SituationMaps.h"
#include "displays/TrendRecorder.h"
#include "shell/PasswordChange.h"
#include "support/TempStation.h"
#include <QDir>
#include <gtest/gtest.h>
#include <functional>

namespace {

// A message box whose text comes with no title of its own asks under "Dotaz" and warns
// under "Varování", whichever part of the station shows it.
TEST(MessageTitles, BoxesWithoutATitleOfTheirOwnAskUnderDotazAndWarnUnderVarovani) {
    const auto chooseFirstTrendProbe = [](Station& st) {
        st.probes[1].Name = QStringLiteral("Vrátnice");
        trend::LoadWindow(st);
        st.displays.Trend.Items.at(0).Checked = true;
    };
    const struct {
        const char* road;
        std::function<void(Station&)> run;
        QString asked;
    } roads[] = {
        {"map picture double-clicked",
         [](Station& st) {
             st.AccessLevel = 1;
             maps::DoubleClickPicture(st, 1);
         },
         QStringLiteral("Dotaz|Přejete si přesunout sondy do základní polohy ?")},
        {"trend started without a probe",
         [](Station& st) {
             st.probes[1].Name = QStringLiteral("Vrátnice");
             trend::LoadWindow(st);
             trend::StartTrend(st);
         },
         QStringLiteral("Varování|Nemáte vybranou žádnou sondu !")},
        {"trend file name with a folder",
         [&](Station& st) {
             chooseFirstTrendProbe(st);
             st.displays.Trend.Text1 = QStringLiteral("../x");
             trend::StartTrend(st);
         },
         QStringLiteral("Varování|Název souboru nesmí obsahovat složku (\"/\" nebo \"\\\") !")},
        {"trend started again after two points",
         [&](Station& st) {
             QDir(st.folder.Root()).mkdir(QStringLiteral("PRUBEH"));
             st.cycle.DataPeriod = 10;
             chooseFirstTrendProbe(st);
             trend::StartTrend(st);
             trend::TrendStep(st);
             trend::TrendStep(st);
             trend::StopTrend(st);
             trend::StartTrend(st);
         },
         QStringLiteral("Dotaz|Přejete si pokračovat v měření ?")},
        {"password typed twice differently",
         [](Station& st) { PasswordChange(st, st.users[1].Name).Apply(QStringLiteral("a"), QStringLiteral("b")); },
         QStringLiteral("Varování|Hesla se neshodují !")},
        {"empty password",
         [](Station& st) { PasswordChange(st, st.users[1].Name).Apply({}, {}); },
         QStringLiteral("Varování|Heslo nesmí být prázdné !")},
        {"spectrometric probe window without its probe",
         [](Station& st) { SpectroProbeSetup(st, {}).Load(); },
         QStringLiteral("Varování|") + NoServiceProbeText(QStringLiteral("KOB2 / KOB3"))},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        TempStation ts;
        r.run(*ts.station);
        EXPECT_EQ(ts.prompt.asked, QStringList{r.asked});
    }
}

}  // namespace
