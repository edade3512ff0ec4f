#pragma once
#include "cycle/StatusColours.h"
#include "displays/TrendDecimation.h"
#include <QObject>
#include <QString>
#include <array>
#include <vector>

class Station;

// One probe offered in the list of the trend window [seznam_p].
struct TrendItem {
    int Slot = 0;
    QString Text;  // " - " + slot + TAB + name
    bool Checked = false;
};

// One line of the chart: the values of one chosen probe over time.
struct TrendSeries {
    int Slot = 0;
    QString Name;
    ColourValue Colour = 0;
    int LineStyle = 0;       // 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot
    std::vector<double> T;   // day counts, ascending
    std::vector<double> V;
    BlockSummary Blocks;     // of V, for drawing a day quickly

    void Append(double t, double v) {
        T.push_back(t);
        V.push_back(v);
        Blocks.Appended(V);
    }
};

// The live trend: which probes are chosen, the recording state, and the chart's data and
// axes. The trend window renders it and forwards its controls; the cycle runs its step.
// Times are day counts (days since 30.12.1899, the time of day as the fraction).
class TrendRecorder : public QObject {
    Q_OBJECT
public:
    enum class TimeLabels { TimeOverDate, TimeOverMonthDay };  // "h:mm" over "dd.MM.yy" / "MMM dd"

    // --- the window's controls ---
    std::vector<TrendItem> Items;
    bool Check1 = false;                       // "ukládání do souboru"
    QString Text1 = QStringLiteral("Prubeh_");
    bool Check2 = false;                       // "rolování ANO / NE"
    QString Text2 = QStringLiteral("10");      // minutes
    bool Check3 = false;                       // "Y- osa MIN/MAX"
    std::array<QString, 2> Text3{QStringLiteral("0"), QStringLiteral("1")};
    // "Y- osa LOG / LIN" shows the value axis switch it flips, the archive's GraphLogScale.

    // --- trend variables ---
    bool Recording = false;
    QString FileName;
    double Start = 0, End = 0, Span = 0;       // Span in days
    double PointTime = 0;
    qint64 PointCount = 0;
    qint64 TickCount = 0;
    int SeriesCount = 0;
    bool ManualScale = false;
    double YMin = 0, YMax = 1;

    // --- the chart ---
    QString Title;
    std::vector<TrendSeries> Series;
    double XLow = 0, XHigh = 0;
    TimeLabels XLabels = TimeLabels::TimeOverDate;
    QString YTitle;
    double YLow = 0, YHigh = 0;
    bool YLog = false;
    qint64 BuildNumber = 0;  // raised by every rebuild, so the window starts its chart anew

    void Changed() { emit changed(); }

signals:
    void changed();
};

namespace trend {

// Colour and line style of the line of probe slot k: palette colours 1 to 14, then again
// in the next line style (white never, it would not show on the white chart).
ColourValue SeriesColour(int slot);
int SeriesLineStyle(int slot);

// The value the bar-graph row shows for the slot, as the trend plots and logs it ("ERROR"
// and "VYPNUTO" give 0).
double TrendValue(const Station& station, int slot);

// The trend log line: "dd.mm.yyyy hh:nn:ss", then TAB and "#0.000" per value, CR LF.
QByteArray LogLine(const QDateTime& time, const std::vector<double>& values);

// Loading the window: the list of probes with a name of two characters or more, counts 0.
void LoadWindow(Station& station);
// The window is closed (also by its close box): recording stops.
void CloseWindow(Station& station);

// Start: false when it did not start (no probe chosen, a file name with a folder in it).
bool StartTrend(Station& station);
void StopTrend(Station& station);
void NewTrend(Station& station);
void ResetTrendGraph(Station& station);

// Controls that change variables at once.
void SetScrolling(Station& station, bool checked);      // Check2
void SetScrollMinutes(Station& station, const QString& text);  // Text2
void SetManualScale(Station& station, bool checked);    // Check3
void ToggleLogScale(Station& station);                  // Check4

// The last step of every cycle.
void TrendStep(Station& station);

// The file name Start takes from Text1; "" when the text holds "/" or "\".
QString TrendFileNameFor(const QString& text1);

}  // namespace trend
