/*
 * Button logic of the setup window, kept apart from its widgets: the rights checks, saving and
 * loading the configuration file with the timing floors, the resume-measuring sequence and the
 * mapping from buttons to window names. Save and load do nothing while a row import holds the
 * grid. Both fill the shown timing texts before and after their work.
 */
#include "setup/SetupCommands.h"
#include "comm/DeviceCodeQuery.h"
#include "common/Numbers.h"
#include "common/StationFolder.h"
#include "setup/ProbeConfigFile.h"
#include "setup/SetupWindowHost.h"
#include "shell/Station.h"
#include <QDir>

namespace setupcommands {

namespace {

// Only levels 1 and 2 may change the configuration; any other level is refused.
bool MayChangeConfiguration(int accessLevel) { return accessLevel == 1 || accessLevel == 2; }

// Typed boxes are held as a loaded file is, so the box shows what is stored and the file
// written reads back the same.
void ApplyBounds(Station& station) { probeconfig::HoldTimings(station.comm.AnswerTimeout, station.cycle.DataPeriod); }

}  // namespace

QString RightsRefusal(int accessLevel, int button) {
    // Only WriteProbes, Save and SaveAs are ever refused; every other button passes at any level.
    if (MayChangeConfiguration(accessLevel)) return {};
    if (button == WriteProbes) return QStringLiteral("Ke změně parametrů sond nemáte oprávnění");
    if (button == Save || button == SaveAs)
        return QStringLiteral("K zápisu do CFG souboru nemáte oprávnění");
    return {};
}

QString FailureText(const QString& reason) {
    return QStringLiteral("Zápis do CFG souboru - ") + reason;
}

TimingTexts CurrentTimingTexts(const Station& station) {
    return {numbers::NumberText(station.comm.AnswerTimeout, true),
            numbers::NumberText(station.cycle.DataPeriod, true)};
}

QString StationConfigPath(const Station& station) {
    return probeconfig::ResolvePath(station.folder.Root(), QLatin1String(StationFolder::ProbeConfig));
}

bool TakesButtons(const Station& station) { return !station.setupGrid.Held(); }

QString SaveConfig(Station& station, const QString& timeoutText, const QString& periodText,
                   const QString& path, TimingTexts& shown) {
    // Filled first, so that a refused save still gives the boxes the values that are stored.
    shown = CurrentTimingTexts(station);
    if (station.setupGrid.Held()) return station.setupGrid.HoldReason();
    // LeadingNumber reads a point only: "0,5" in the period box reads 0, and the floor below then
    // makes it 1 s.
    station.comm.AnswerTimeout = float(numbers::LeadingNumber(timeoutText));
    station.cycle.DataPeriod = float(numbers::LeadingNumber(periodText));
    // A time-out of 0 would make every exchange fail at once; the load gives it the same floor.
    ApplyBounds(station);
    const QString error =
        LoadSaveProbeConfig(station, probeconfig::Save, QDir(station.folder.Root()).absoluteFilePath(path));
    shown = CurrentTimingTexts(station);
    return error;
}

QString LoadConfig(Station& station, const QString& path, TimingTexts& shown) {
    shown = CurrentTimingTexts(station);
    if (station.setupGrid.Held()) return station.setupGrid.HoldReason();
    // The grid is emptied first, so rows the chosen file lacks do not survive from the previous
    // configuration.
    station.setupGrid.ClearSetupGrid();
    const QString error = LoadSaveProbeConfig(station, probeconfig::Load,
                                              QDir(station.folder.Root()).absoluteFilePath(path));
    // The floors follow the load because the file may hold a time-out of 0 or a period below 1 s.
    ApplyBounds(station);
    shown = CurrentTimingTexts(station);
    return error;
}

DialogSetup SaveAsDialog() {
    // Save As proposes the name "DIDU"; the load dialog proposes no name.
    return {QStringLiteral("Uložení konfigurace do souboru typu DIDU.CFG"),
            QStringLiteral("Konfigurace ZOLT (*.CFG)|*.CFG*"), QStringLiteral("DIDU")};
}

DialogSetup LoadDialog() {
    return {QStringLiteral("Načtení souboru DIDU.CFG"),
            QStringLiteral("Konfigurace ZOLT (*.CFG)|*.CFG|Všechny soubory (*.*)|*.*"), QString()};
}

void ResumeMeasuring(Station& station, SetupWindowHost& host) {
    CycleState& cycle = station.cycle;
    host.MinimiseSetup();
    cycle.CoverOnePeriod();
    cycle.ResetProbeCounters();
    for (int slot = 1; slot <= station.probes.ProbeSlotCount; ++slot) {
        // The "?" stays until QueryDeviceCodes below writes an answer.
        cycle.BarRowLoaded[size_t(slot)] = false;
        station.probes[slot].DeviceCode = QStringLiteral("?");
    }
    host.ProcessEvents();
    // The bar graph is put away before the codes are queried and restored afterwards, so it is
    // laid out once after the reset.
    host.PutAwayBarGraph();
    QueryDeviceCodes(station);
    host.UnlockMainMenus();
    host.RestoreBarGraph();
    host.ResetCommandMenu();
    station.comm.monitor.ClearPanes();
    host.ProcessEvents();
    // Last: a tick that came while the steps above waited must not start a cycle on a
    // half-restored station.
    cycle.CyclePaused = false;
}

QString WindowOf(int button) {
    // Only buttons 3, 4, 6 and 8 open a window; the rest give "".
    switch (button) {
    case Panels: return QStringLiteral("frm_panel");
    case DataPanels: return QStringLiteral("frm_panelS");
    case Email: return QStringLiteral("frm_mail");
    case Export: return QStringLiteral("frm_Browser");
    default: return {};
    }
}

}  // namespace setupcommands
