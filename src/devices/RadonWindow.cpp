/*
 * Drives the radon window's model. Opening resets boxes, clock, grid and chart and leaves a
 * read-parameters request. Each request button leaves one request under the window's name and
 * disables the buttons until RequestServed enables them again. The cycle reads the request through
 * PendingRequest only while the window is open, and closing drops it.
 */
#include "devices/RadonWindow.h"
#include "devices/RadonSpectrumChart.h"
#include "displays/InfoWindow.h"
#include "shell/Station.h"

namespace radon {
namespace {

constexpr int DesignGridRows = 2;
constexpr int ChartChannels = 100;

// Codes outside 1 to 6, 0 included, are ignored by PressRequest and reported as 0 by
// PendingRequest.
bool IsRequest(int code) { return code >= ReadParameters && code <= ReadBuf; }

// A spectrum replaces the grid only when it came whole; until then the grid keeps showing
// what it showed.
bool ClearsGrid(int request) { return request == ReadRecords; }

// Both answers are stored before the request is left, so the cycle never has to ask. The second
// question is asked whatever the first answer was.
void AskClearQuestions(Station& st) {
    RadonWindowModel& m = st.devices.Radon;
    const QString title = QStringLiteral("Dotaz");
    m.ClearRecordsAnswer = st.prompt.Ask(title, QStringLiteral("Opravdu chcete vymazat všechny záznamy ?"));
    m.ClearSpectrumAnswer = st.prompt.Ask(title, QStringLiteral("Opravdu chcete vymazat AKT spektrum ?"));
}

}  // namespace

void OpenWindow(Station& st) {
    RadonWindowModel& m = st.devices.Radon;
    // Loaded is reported only when the window was not already open, so reopening registers it
    // once.
    if (!m.Open) st.forms.Loaded(QString::fromLatin1(WindowName));
    m.Open = true;
    m.Boxes.fill(QStringLiteral("?"));
    m.ClockText = RadonWindowModel::DesignClockText;
    m.RequestButtonsEnabled = true;
    m.Grid1.Clear();
    m.Grid1.SetCols(RadonWindowModel::GridCols);
    m.Grid1.SetRows(DesignGridRows);
    m.Grid1.Visible = true;
    m.GridChanged();
    DrawRadonSpectrum(st, 0, ChartChannels);
    // Goes out while the buttons are still enabled, since OpenWindow set them true just above.
    PressRequest(st, ReadParameters);
}

void PressRequest(Station& st, int request) {
    RadonWindowModel& m = st.devices.Radon;
    // The six buttons are disabled while a request waits.
    if (!m.Open || !m.RequestButtonsEnabled || !IsRequest(request)) return;
    if (request == ClearRecords) AskClearQuestions(st);
    // A second press before RequestServed returns at the check above, because the buttons are
    // disabled right after the request is left.
    st.devices.LeaveServiceRequest(QString::fromLatin1(WindowName), std::int16_t(request));
    m.RequestButtonsEnabled = false;
    if (ClearsGrid(request)) ClearGrid(st);
    m.Changed();
}

void PressNewGraph(Station& st) {
    if (!st.devices.Radon.Open) return;
    DrawRadonSpectrum(st, 0, ChartChannels);
    ClearGrid(st);
}

void PressHiddenWrite(Station& st) {
    st.prompt.Tell(Prompt::Icon::Exclamation, Prompt::WarningTitle(), QStringLiteral("Tato funkce není přístupná !"));
}

void PressClose(Station& st) {
    WindowClosed(st);
    info::CloseInfoWindow(st);
}

void PressEscape(Station& st) {
    st.cycle.CyclePaused = false;
    PressClose(st);
}

void WindowClosed(Station& st) {
    RadonWindowModel& m = st.devices.Radon;
    // A second close, such as the button followed by the close box, does nothing, so closed is
    // emitted once.
    if (!m.Open) return;
    m.Open = false;
    st.devices.DropServiceRequest(QString::fromLatin1(WindowName));
    st.forms.Unloaded(QString::fromLatin1(WindowName));
    emit m.closed();
}

int PendingRequest(const Station& st) {
    const int request = st.devices.ServiceRequestOf(QString::fromLatin1(WindowName));
    // A request still left under the window's name counts as 0 once the window is closed.
    return st.devices.Radon.Open && IsRequest(request) ? request : 0;
}

void RequestServed(Station& st) {
    st.devices.DropServiceRequest(QString::fromLatin1(WindowName));
    st.devices.Radon.RequestButtonsEnabled = true;
    st.devices.Radon.Changed();
}

void ClearGrid(Station& st) {
    ArchiveGrid& grid = st.devices.Radon.Grid1;
    // Only the texts are emptied; the row and column counts stay as they are.
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c) grid.SetText(r, c, QString());
    st.devices.Radon.GridChanged();
}

}  // namespace radon
