#include "cycle/DataCycle.h"
#include "archive/ArchiveAppend.h"
#include "archive/CopyFileWithStatus.h"
#include "cycle/CurrentDataLine.h"
#include "cycle/CycleState.h"
#include "cycle/MeasureAllProbes.h"
#include "displays/MarkerRefresh.h"
#include "displays/TrendRecorder.h"
#include "shell/Station.h"
#include <array>

namespace {

constexpr int NetOnPanel = 5;
constexpr int NetOffPanel = 6;

QString PublishedLine(Station& st) {
    std::array<double, CycleState::SlotCount> values{};
    for (int slot = 1; slot <= CycleState::SlotCount; ++slot) values[slot - 1] = st.probes[slot].Value;
    return currentdata::CurrentDataLine(st.cycle.CycleTime, st.cycle.ProbeStatus, values);
}

void Publish(Station& st, const QString& written) {
    if (!st.archive.ShareOn()) {
        st.status.SetPanelVisible(NetOnPanel, false);
        st.status.SetPanelVisible(NetOffPanel, false);
        return;
    }
    if (!CopyFileWithStatus(st, written, st.archive.SharePath + QStringLiteral("/didu.akt"),
                            st.archive.ShareCopyResult, 0))
        return;
    const bool copied = st.archive.ShareCopyResult > 0;
    st.status.SetPanelVisible(NetOnPanel, copied);
    st.status.SetPanelVisible(NetOffPanel, !copied);
    if (!copied)
        st.status.ShowWarning(
            QStringLiteral("Nastala chyba při zápisu dat do ARCHIVU pro klienty ZOLT !"), 2);
}

}  // namespace

void RunDataCycle(Station& station, int& firstCycle) {
    CycleState& cycle = station.cycle;
    // Before the first due tick there is no cycle time yet: the start-up cycle is stamped
    // with the time it runs, never with the zero date.
    if (!cycle.CycleTime.isValid()) cycle.CycleTime = station.clock.Now();

    station.comm.monitor.ClearPanes();
    MeasureAllProbes(station, firstCycle);
    // The program is ending: its "OFF" content must not be overwritten by this cycle's line.
    if (station.RunState == Station::ProgramEnding) return;

    // The places that show probes copy what the bar-graph rows now hold, before the line
    // that client stations read is written.
    RefreshMapMarkers(station);
    if (station.forms.IsFormLoaded(QStringLiteral("frm_DOLN"))) RefreshSiteDisplay(station);

    const QString line = PublishedLine(station);
    QString error;
    if (!currentdata::WriteCurrentDataFile(station.folder, line, &error)) {
        station.status.SetPanelText(1, QStringLiteral("DIDU.AKT: ") + error);
    } else {
        Publish(station, StationFolder::FindCaseInsensitive(station.folder.Root(),
                                                            StationFolder::CurrentData));
    }
    // After the current-data copy: a failed database copy shows over its success, and a
    // failed current-data copy is not hidden by the databases' success.
    PublishArchiveCopies(station);
    trend::TrendStep(station);
}
