#include "support/DemoStation.h"
#include "support/E2eFiles.h"
#include "support/StationProcess.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <unistd.h>

// The set-up window's "Xport" opens the browser in the running station, as root too (the
// user the network scan needs), and nothing the browser does ends the station.
namespace {

using e2e::ReadAll;

constexpr int WaitLimitMs = 90000;

bool WaitFor(const std::function<bool()>& done, int limitMs = WaitLimitMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        QThread::msleep(50);
    }
    return true;
}

// The lines of the driver's report that begin with `key` and a blank, without them.
QList<QByteArray> Reported(const QString& report, const QByteArray& key) {
    QList<QByteArray> values;
    for (const QByteArray& line : ReadAll(report).split('\n'))
        if (line.startsWith(key + ' ')) values << line.mid(key.size() + 1);
    return values;
}

// Ended, or left as a zombie nobody reaps in a container without an init.
bool ProcessGone(qint64 pid) {
    const QByteArray stat = ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty()) return true;
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && stat.mid(close + 2, 1) == "Z";
}

TEST(XportBrowser, OpensItsPageWhileTheStationMeasuresAndEndsWithTheStation) {
    QTemporaryDir station, work;
    ASSERT_TRUE(PrepareDemoStation(station.path()));
    const QString press = work.filePath("press"), report = work.filePath("report");
    const QByteArray title = "Stranka ZOLT";
    StationProcess zolt(station.path(), work.filePath("prompts.log"),
                        {{"LD_PRELOAD", qEnvironmentVariable("ZOLT_WINDOW_DRIVER")},
                         {"ZOLT_DRIVER_PRESS", press},
                         {"ZOLT_DRIVER_REPORT", report},
                         {"ZOLT_DRIVER_PAGE", "data:text/html,<title>" + title + "</title>"},
                         // The engine asks nobody outside this machine for anything.
                         {"QTWEBENGINE_CHROMIUM_FLAGS",
                          "--disable-background-networking --disable-component-update "
                          "--disable-sync --no-first-run --disable-gpu"}});
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    const QString current = station.filePath("DIDU.AKT");
    ASSERT_TRUE(WaitFor([&] { return !ReadAll(current).isEmpty(); }));

    e2e::WriteAll(press, "Command1(8)");  // "Xport"
    ASSERT_TRUE(WaitFor([&] { return Reported(report, "title").contains(title) || !zolt.Running(); }))
        << ReadAll(report).toStdString() << zolt.Errors().toStdString();
    ASSERT_TRUE(zolt.Running()) << "the station ended with the browser:\n" << zolt.Errors().toStdString();
    EXPECT_EQ(Reported(report, "title"), QList<QByteArray>{title});

    // Two more cycles with the browser open.
    QByteArray seen = ReadAll(current);
    for (int cycle = 0; cycle < 2; ++cycle) {
        ASSERT_TRUE(WaitFor([&] {
            const QByteArray now = ReadAll(current);
            if (now.isEmpty() || now == seen) return false;
            seen = now;
            return true;
        })) << "no cycle after the browser opened";
    }
    EXPECT_FALSE(seen.contains("OFF"));

    EXPECT_EQ(zolt.Stop(), 0) << zolt.Errors().toStdString();
    EXPECT_TRUE(ReadAll(current).endsWith("\r\nOFF\r\n")) << ReadAll(current).toStdString();
    EXPECT_FALSE(QFile::exists(station.filePath(".zolt.lock")));
    // The browser's window goes with the station.
    const QList<QByteArray> browsers = Reported(report, "browser");
    ASSERT_EQ(browsers.size(), 1);
    const qint64 pid = browsers.first().toLongLong();
    EXPECT_TRUE(WaitFor([pid] { return ProcessGone(pid); }, 30000)) << pid;
}

}  // namespace
