#include "comm/CommMonitor.h"
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A request and an answer line as the aerosol monitor's AUTO spectrum reads leave them;
// the number tells the reads apart.
QString RequestLine(int read) { return QStringLiteral("A: 5  64 5 0 2 83 76 %1  IP: 127.0.0.2 : 40000\r\n").arg(read); }
QString AnswerLine(int read) { return QStringLiteral("A: 5 S_BLY02L %1 ").arg(read) + QString(600, u'7') + "\r\n"; }

// Reads 0 .. count-1 into both panes, as ProbeTransaction writes them.
void Transact(CommMonitor& monitor, int from, int count) {
    for (int read = from; read < from + count; ++read) {
        monitor.AppendRequest(RequestLine(read));
        monitor.AppendAnswer(AnswerLine(read));
    }
}

// Both AUTO boxes ticked: a spectrum read every 1.5 s on each side, for an hour.
constexpr int ReadsAnHour = 2 * 3600 * 2 / 3;

struct PaneCase {
    const char* pane;
    const QString& (CommMonitor::*text)() const;
    QString (*line)(int);
};
const PaneCase Panes[] = {
    {"requests", &CommMonitor::Requests, RequestLine},
    {"answers", &CommMonitor::Answers, AnswerLine},
};

}  // namespace

TEST(CommMonitorPanes, HoldAnHourOfAutoSpectrumReadsWhole) {
    CommMonitor monitor;
    QSignalSpy trimmed(&monitor, &CommMonitor::paneTrimmed);
    Transact(monitor, 0, ReadsAnHour);
    EXPECT_EQ(trimmed.count(), 0);
    for (const PaneCase& c : Panes) {
        SCOPED_TRACE(c.pane);
        const QString& text = (monitor.*c.text)();
        EXPECT_TRUE(text.startsWith(c.line(0)));
        EXPECT_TRUE(text.endsWith(c.line(ReadsAnHour - 1)));
        EXPECT_EQ(text.count(u'\n'), ReadsAnHour);
    }
}

// While the cycle stays paused nothing empties the panes: after three hours each keeps
// only its newest lines, whole and in order, and says so to the window.
TEST(CommMonitorPanes, KeepTheNewestLinesOnlyTrimmingFromTheTop) {
    CommMonitor monitor;
    QSignalSpy trimmed(&monitor, &CommMonitor::paneTrimmed);
    const int reads = 3 * ReadsAnHour;
    Transact(monitor, 0, reads);
    for (const PaneCase& c : Panes) {
        SCOPED_TRACE(c.pane);
        const QString& text = (monitor.*c.text)();
        const qsizetype lines = text.count(u'\n');
        EXPECT_LE(lines, CommMonitor::PaneLineLimit);
        EXPECT_GE(lines, ReadsAnHour);
        QString expected;
        for (int read = reads - int(lines); read < reads; ++read) expected += c.line(read);
        EXPECT_TRUE(text == expected) << "the pane is not the last " << lines << " lines";
    }
    ASSERT_GE(trimmed.count(), 2);
    EXPECT_EQ(trimmed.count() % 2, 0);  // both panes, each time
    EXPECT_EQ(trimmed.at(0).at(0).toInt(), CommMonitor::RequestsPane);
    EXPECT_EQ(trimmed.at(1).at(0).toInt(), CommMonitor::AnswersPane);
}

// A line still being written is not cut: its end, coming after the trim, joins it.
TEST(CommMonitorPanes, ALineNotYetEndedSurvivesTheTrim) {
    CommMonitor monitor;
    for (int i = 0; i < CommMonitor::PaneLineLimit; ++i) monitor.AppendAnswer(AnswerLine(i));
    monitor.AppendAnswer("\r\nChybná odpověď !");  // ends the last line, starts one
    EXPECT_TRUE(monitor.Answers().endsWith("\r\nChybná odpověď !"));
    monitor.AppendAnswer(" A: 5\r\n");
    EXPECT_TRUE(monitor.Answers().endsWith("\r\nChybná odpověď ! A: 5\r\n"));
    EXPECT_TRUE(monitor.Answers().startsWith("A: 5 S_BLY02L "));
}

// Emptied by the cycle, a pane counts its lines from nothing again.
TEST(CommMonitorPanes, ClearingStartsTheCountAgain) {
    CommMonitor monitor;
    Transact(monitor, 0, CommMonitor::PaneLineLimit);
    monitor.ClearPanes();
    EXPECT_TRUE(monitor.Requests().isEmpty());
    EXPECT_TRUE(monitor.Answers().isEmpty());
    QSignalSpy trimmed(&monitor, &CommMonitor::paneTrimmed);
    Transact(monitor, 0, CommMonitor::PaneLineLimit);
    EXPECT_EQ(trimmed.count(), 0);
    EXPECT_TRUE(monitor.Requests().startsWith(RequestLine(0)));
}
