/*
 * Runs the trend window. LoadWindow lists the named probes. StartTrend checks the choice and the
 * file name, then builds a new chart or keeps the old one. TrendStep, called every cycle, appends
 * each series' present bar-graph value, rescales the axes and, with Check1, appends a line to the
 * trend file. PointCount counts recorded points and TickCount counts cycles: they stay equal while
 * recording, and TickCount alone runs while stopped with the window loaded. Once either count
 * passes a day of cycles, it starts over.
 */
#include "displays/TrendRecorder.h"
#include "archive/DayCount.h"
#include "common/AppendedFile.h"
#include "common/Cp1250.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace trend {
namespace {

constexpr int SlotCount = 64;
const QString WindowName = QStringLiteral("frm_prubeh");

std::vector<int> ChosenSlots(const TrendRecorder& r) {
    std::vector<int> picked;
    for (const TrendItem& item : r.Items)
        if (item.Checked) picked.push_back(item.Slot);
    return picked;
}

std::vector<int> ChartSlots(const TrendRecorder& r) {
    std::vector<int> picked;
    for (const TrendSeries& s : r.Series) picked.push_back(s.Slot);
    return picked;
}

// A day holds 86400 / DataPeriod cycles; the chart is rebuilt when a count passes it.
bool PastOneDay(qint64 count, double dataPeriod) {
    // A 2-second period gives 43200 cycles a day, so count 43201 passes it. A period of 0 or less
    // never passes.
    return dataPeriod > 0 && double(count) > 86400.0 / dataPeriod;
}

void ScaleValueAxis(Station& st) {
    TrendRecorder& r = st.displays.Trend;
    // A manual scale takes Text3's limits. Otherwise the top is the highest value recorded since
    // StartTrend cleared it.
    if (r.ManualScale) {
        r.YMin = numbers::ParseNumber(r.Text3[0]);
        r.YMax = numbers::ParseNumber(r.Text3[1]);
        r.YLow = r.YMin;
        r.YHigh = r.YMax;
        return;
    }
    const double top = st.archive.GraphYMax;
    r.YLow = 0.001;
    // A top of 4 gives 4.4 on a linear axis and 50 on a log axis. The bottom stays 0.001, above
    // zero for the log axis.
    r.YHigh = st.archive.GraphLogScale ? (top + 1) * 10 : top * 1.1;
    r.YLog = st.archive.GraphLogScale;
}

void AppendLogLine(Station& st, const std::vector<double>& values) {
    TrendRecorder& r = st.displays.Trend;
    const QString folder =
        StationFolder::FindCaseInsensitiveEntry(st.folder.Root(), StationFolder::TrendFolder);
    const QString path = StationFolder::Join(folder, r.FileName);
    // The folder is taken by its name inside the station folder: a link standing there
    // instead of it is not followed out.
    const QString name = QFileInfo(folder).fileName() + u'/' + r.FileName;
    QString why;
    // A failed append is reported in status panel 1, and recording goes on.
    if (!appendedfile::Append(st.folder.Root(), name, LogLine(st.clock.Now(), values), &why))
        st.status.SetPanelText(1, QStringLiteral("Průběh nelze zapsat do souboru %1: %2")
                                      .arg(QDir::toNativeSeparators(path), why));
}

// The width of the time window: the minutes of Text2 in days.
double SpanDays(const QString& text2) { return double(numbers::ParseNumber(text2)) / 1440.0; }

bool HasPoints(const TrendRecorder& r) {
    return std::any_of(r.Series.begin(), r.Series.end(),
                       [](const TrendSeries& s) { return !s.T.empty(); });
}

// A chart without points would otherwise label its axis with day zero of the day counts.
void ShowPresentOnTimeAxis(Station& st) {
    // The time axis shows now to now + span even before any point exists.
    TrendRecorder& r = st.displays.Trend;
    r.XLow = daycount::FromDateTime(st.clock.Now());
    r.XHigh = r.XLow + SpanDays(r.Text2);
    r.XLabels = TrendRecorder::TimeLabels::TimeOverDate;
}

}  // namespace

// Colours cycle through 14 palette entries, and the line style changes every 14 slots over 5
// styles. Slot 15 gets colour 1 with style 1. Slots below 1 count as slot 1.
ColourValue SeriesColour(int slot) { return PaletteColour((std::max(slot, 1) - 1) % 14 + 1); }
int SeriesLineStyle(int slot) { return ((std::max(slot, 1) - 1) / 14) % 5; }

double TrendValue(const Station& st, int slot) {
    // The value is the bar graph's caption read as a number.
    return double(numbers::ParseNumber(st.displays.BarGraph.Row(slot).ValueText));
}

QByteArray LogLine(const QDateTime& time, const std::vector<double>& values) {
    QString line = time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    // Each series in chart order adds a tab and a three-decimal value. The line ends in CRLF and
    // is encoded in code page 1250.
    for (double v : values) line += QLatin1Char('\t') + QString::number(v, 'f', 3);
    return cp1250::Encode(line) + "\r\n";
}

void LoadWindow(Station& st) {
    TrendRecorder& r = st.displays.Trend;
    r.Items.clear();
    for (int k = 1; k <= SlotCount; ++k) {
        const QString& name = st.probes[k].Name;
        // Probes whose name has fewer than two characters are not offered.
        if (name.size() < 2) continue;
        r.Items.push_back({k, QStringLiteral(" - ") + QString::number(k) + QLatin1Char('\t') + name, false});
    }
    r.PointCount = 0;
    r.TickCount = 0;
    // A kept chart with points keeps its time axis.
    if (!HasPoints(r)) ShowPresentOnTimeAxis(st);
    st.forms.Loaded(WindowName);
    r.Changed();
}

void CloseWindow(Station& st) {
    // Recording needs the window: the next cycles would plot into a chart nobody built.
    st.displays.Trend.Recording = false;
    st.forms.Unloaded(WindowName);
}

QString TrendFileNameFor(const QString& text1) {
    // A name holding a folder separator gives "" and is refused. An empty field gives
    // "PRUBEH.TXT". Only the first dot becomes "_", so "den.1" gives "den_1.TXT".
    if (text1.contains(QLatin1Char('/')) || text1.contains(QLatin1Char('\\'))) return {};
    if (text1.isEmpty()) return QStringLiteral("PRUBEH.TXT");
    QString name = text1;
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name[dot] = QLatin1Char('_');
    return name + QStringLiteral(".TXT");
}

bool StartTrend(Station& st) {
    TrendRecorder& r = st.displays.Trend;
    const std::vector<int> chosen = ChosenSlots(r);
    r.SeriesCount = int(chosen.size());
    // The automatic scale starts again from 0 at each start.
    st.archive.GraphYMax = 0;
    if (chosen.empty()) {
        st.prompt.Tell(Prompt::Icon::Critical, Prompt::WarningTitle(), QStringLiteral("Nemáte vybranou žádnou sondu !"));
        return false;
    }
    const QString fileName = TrendFileNameFor(r.Text1);
    if (fileName.isEmpty()) {
        st.prompt.Tell(Prompt::Icon::Exclamation, Prompt::WarningTitle(),
                       QStringLiteral("Název souboru nesmí obsahovat složku (\"/\" nebo \"\\\") !"));
        return false;
    }
    r.FileName = fileName;
    // With fewer than two points, a new chart is built without asking. Otherwise the user is asked
    // only when the chosen slots match the chart's series in the same order.
    if (r.PointCount < 2) {
        ResetTrendGraph(st);
        r.PointCount = 0;
        r.TickCount = 0;
    } else if (chosen != ChartSlots(r) ||
               !st.prompt.Ask(Prompt::QuestionTitle(), QStringLiteral("Přejete si pokračovat v měření ?"))) {
        // A kept chart serves only the probes it was built for.
        ResetTrendGraph(st);
        r.PointCount = 0;
    } else {
        // The cycles counted while stopped become the point count, so the day limit includes them.
        r.PointCount = r.TickCount;
    }
    r.Recording = true;
    r.Changed();
    return true;
}

void StopTrend(Station& st) {
    st.displays.Trend.Recording = false;
    st.displays.Trend.Changed();
}

void NewTrend(Station& st) {
    TrendRecorder& r = st.displays.Trend;
    r.PointCount = 0;
    r.TickCount = 0;
    ResetTrendGraph(st);
}

void ResetTrendGraph(Station& st) {
    TrendRecorder& r = st.displays.Trend;
    r.Title = QStringLiteral("Průběh");
    r.Start = daycount::FromDateTime(st.clock.Now());
    // Text2 is in minutes: 60 gives a span of 60 / 1440, about 0.0417 days.
    r.Span = SpanDays(r.Text2);
    r.End = r.Start + r.Span;
    r.XLow = r.Start;
    r.XHigh = r.End;
    r.XLabels = TrendRecorder::TimeLabels::TimeOverDate;
    r.YTitle = QStringLiteral("Odezva");
    r.Series.clear();
    // Series come from the items checked now, not from the old chart.
    for (int slot : ChosenSlots(r)) {
        TrendSeries s;
        s.Slot = slot;
        s.Name = st.probes[slot].Name;
        s.Colour = SeriesColour(slot);
        s.LineStyle = SeriesLineStyle(slot);
        r.Series.push_back(std::move(s));
    }
    if (!r.Series.empty()) {
        // The axis takes the last series' unit. With no series it stays "Odezva" and the scale is
        // left untouched.
        r.YTitle = st.probes[r.Series.back().Slot].Unit;
        ScaleValueAxis(st);
    }
    ++r.BuildNumber;
    r.Changed();
}

void SetScrolling(Station& st, bool checked) {
    TrendRecorder& r = st.displays.Trend;
    r.Check2 = checked;
    // The span is read again only when scrolling is switched on.
    if (checked) r.Span = SpanDays(r.Text2);
    r.Changed();
}

void SetScrollMinutes(Station& st, const QString& text) {
    TrendRecorder& r = st.displays.Trend;
    r.Text2 = text;
    r.Span = SpanDays(text);
}

void SetManualScale(Station& st, bool checked) {
    TrendRecorder& r = st.displays.Trend;
    r.Check3 = checked;
    r.ManualScale = checked;
    if (checked) {
        r.YMin = numbers::ParseNumber(r.Text3[0]);
        r.YMax = numbers::ParseNumber(r.Text3[1]);
    }
    r.Changed();
}

void ToggleLogScale(Station& st) { st.archive.GraphLogScale.Flip(); }

void TrendStep(Station& st) {
    TrendRecorder& r = st.displays.Trend;
    const double period = st.cycle.DataPeriod;
    if (!r.Recording) {
        // While stopped, cycles are counted only with the window loaded, wrapping to 0 after a
        // day.
        if (!st.forms.IsFormLoaded(WindowName)) return;
        ++r.TickCount;
        if (PastOneDay(r.TickCount, period)) r.TickCount = 0;
        return;
    }
    r.PointTime = daycount::FromDateTime(st.clock.Now());
    if (r.PointTime < r.Start) r.PointTime = r.Start + r.Span;  // the clock was set back
    // Once a point passes the first window, the axis follows it. With Start 0, span 0.0417 and a
    // point at 0.05, scrolling shows 0.0083..0.05, otherwise 0..0.05.
    if (r.Start + r.Span <= r.PointTime) {
        r.XLow = r.Check2 ? r.PointTime - r.Span : r.Start;
        r.XHigh = r.PointTime;
        r.XLabels = TrendRecorder::TimeLabels::TimeOverMonthDay;
    }
    std::vector<double> values;
    values.reserve(r.Series.size());
    r.SeriesCount = 0;
    for (TrendSeries& s : r.Series) {
        ++r.SeriesCount;
        const double v = TrendValue(st, s.Slot);
        s.Append(r.PointTime, v);
        values.push_back(v);
        // GraphYMax only grows while recording and feeds the automatic scale.
        st.archive.GraphYMax = std::max(st.archive.GraphYMax, v);
    }
    ScaleValueAxis(st);
    r.Changed();
    if (r.Check1) AppendLogLine(st, values);
    ++r.PointCount;
    // TickCount follows PointCount, so a stop and a restart continue from here.
    r.TickCount = r.PointCount;
    if (PastOneDay(r.PointCount, period)) {
        r.PointCount = 0;
        // After a day of points, the chart is rebuilt with the same checked probes.
        ResetTrendGraph(st);
    }
    // Pending events are handled before the cycle goes on, so the window can repaint and take
    // input.
    QCoreApplication::processEvents();
}

}  // namespace trend
