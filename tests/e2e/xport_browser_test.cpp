#include "shell/BrowserProcess.h"
#include "support/DemoStation.h"
#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include "support/StationProcess.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

// The set-up window's "Xport" opens the browser in the running station, as root too (the
// user the network scan needs), and nothing the browser does ends the station.
namespace {

using e2e::ReadAll;

constexpr int WaitLimitMs = 90000;

// At most until the test's processes rested the limit (PatientWait).
bool WaitFor(const std::function<bool()>& done, int limitMs = WaitLimitMs) {
    return WaitPatiently(done, limitMs, {}, 50);
}

// The lines of the driver's report that begin with `key` and a blank, without them.
QList<QByteArray> Reported(const QString& report, const QByteArray& key) {
    QList<QByteArray> values;
    for (const QByteArray& line : ReadAll(report).split('\n'))
        if (line.startsWith(key + ' ')) values << line.mid(key.size() + 1);
    return values;
}

// What the window driver said of each press of the button `name` so far: "pressed",
// "disabled" or "no button".
QList<QByteArray> PressesOf(const QString& report, const QByteArray& name) {
    QList<QByteArray> said;
    for (const QByteArray& line : ReadAll(report).split('\n'))
        for (const QByteArray what : {QByteArray("pressed"), QByteArray("disabled"), QByteArray("no button")})
            if (line == what + ' ' + name) said << what;
    return said;
}

// Presses the button once the station shows it enabled, as an operator waits for a greyed
// button: asked again only while the driver found it missing or disabled, never after a press
// it took. False when it was not pressed before the test's processes rested the limit.
bool PressWhenEnabled(const QString& press, const QString& report, const QByteArray& name) {
    PatientWait wait(WaitLimitMs, 100);
    do {
        const qsizetype before = PressesOf(report, name).size();
        e2e::AskDriver(press, name);
        if (!WaitFor([&] { return PressesOf(report, name).size() > before; })) return false;
        if (PressesOf(report, name).last() == "pressed") return true;
    } while (wait.Poll());
    return false;
}

// Ended, or left as a zombie nobody reaps in a container without an init.
bool ProcessGone(qint64 pid) {
    const QByteArray stat = ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty()) return true;
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && stat.mid(close + 2, 1) == "Z";
}

// DIDU.AKT as it stands after `count` more cycles have written it; none when they do not come.
std::optional<QByteArray> NextCycles(const QString& current, int count) {
    QByteArray seen = ReadAll(current);
    for (int cycle = 0; cycle < count; ++cycle) {
        const bool written = WaitFor([&] {
            const QByteArray now = ReadAll(current);
            if (now.isEmpty() || now == seen) return false;
            seen = now;
            return true;
        });
        if (!written) return std::nullopt;
    }
    return seen;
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

    ASSERT_TRUE(PressWhenEnabled(press, report, "Command1(8)")) << ReadAll(report).toStdString();  // "Xport"
    ASSERT_TRUE(WaitFor([&] { return Reported(report, "title").contains(title) || !zolt.Running(); }))
        << "a press of the enabled \"Xport\" started no browser:\n" << ReadAll(report).toStdString()
        << zolt.Errors().toStdString();
    ASSERT_TRUE(zolt.Running()) << "the station ended with the browser:\n" << zolt.Errors().toStdString();
    EXPECT_EQ(Reported(report, "title"), QList<QByteArray>{title});

    // Two more cycles with the browser open.
    const std::optional<QByteArray> seen = NextCycles(current, 2);
    ASSERT_TRUE(seen) << "no cycle after the browser opened";
    EXPECT_FALSE(seen->contains("OFF"));

    EXPECT_EQ(zolt.Stop(), 0) << zolt.Errors().toStdString();
    EXPECT_TRUE(ReadAll(current).endsWith("\r\nOFF\r\n")) << ReadAll(current).toStdString();
    EXPECT_FALSE(QFile::exists(station.filePath(".zolt.lock")));
    // The browser's window goes with the station.
    const QList<QByteArray> browsers = Reported(report, "browser");
    ASSERT_EQ(browsers.size(), 1);
    const qint64 pid = browsers.first().toLongLong();
    EXPECT_TRUE(WaitFor([pid] { return ProcessGone(pid); }, 30000)) << pid;
}

// The station's program copied beside a stand-in browser that hangs before any window: it
// notes its pid and sleeps, reading nothing.
struct StationBesideHangingBrowser {
    QTemporaryDir programs;
    bool ok = false;
    StationBesideHangingBrowser() {
        const QString browser = programs.filePath("zolt-browser");
        e2e::WriteAll(browser, "#!/bin/sh\necho $$ > \"" + PidFile().toUtf8() + "\"\nexec sleep 600\n");
        ok = QFile::setPermissions(browser, QFileDevice::ReadOwner | QFileDevice::ExeOwner) &&
             QFile::copy(qEnvironmentVariable("ZOLT_BIN"), programs.filePath("zolt")) &&
             QFile::setPermissions(programs.filePath("zolt"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    QString PidFile() const { return programs.filePath("browser.pid"); }
    // Starts the copy in place of the station's program, as the same process.
    QStringList Launcher() const {
        return {"/bin/sh", "-c", "exec \"$0/zolt\" \"$2\"", programs.path()};
    }
};

enum class StationEnd { ExitRoad, Sigterm, Sigkill, BrowserFirst };

// A browser that hangs before its window appears ends with the station, however the station
// ends; the browser ending first leaves the station measuring.
TEST(XportBrowser, AHangingBrowserGoesWithTheStationHoweverItEnds) {
    const struct {
        const char* name;
        StationEnd end;
    } cases[] = {{"exit road", StationEnd::ExitRoad},
                 {"SIGTERM", StationEnd::Sigterm},
                 {"SIGKILL", StationEnd::Sigkill},
                 {"browser first", StationEnd::BrowserFirst}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StationBesideHangingBrowser programs;
        ASSERT_TRUE(programs.ok);
        QTemporaryDir station, work;
        ASSERT_TRUE(PrepareDemoStation(station.path()));
        const QString press = work.filePath("press"), report = work.filePath("report");
        // The exit road's question is answered on the screen; the other roads ask nothing.
        const QString prompts = c.end == StationEnd::ExitRoad ? QString() : work.filePath("prompts.log");
        auto zolt = std::make_unique<StationProcess>(
            station.path(), prompts,
            QMap<QString, QString>{{"LD_PRELOAD", qEnvironmentVariable("ZOLT_WINDOW_DRIVER")},
                                   {"ZOLT_DRIVER_PRESS", press},
                                   {"ZOLT_DRIVER_REPORT", report}},
            programs.Launcher());
        ASSERT_TRUE(zolt->WaitRunning()) << zolt->Errors().toStdString();
        const QString current = station.filePath("DIDU.AKT");
        ASSERT_TRUE(WaitFor([&] { return !ReadAll(current).isEmpty(); }));

        ASSERT_TRUE(PressWhenEnabled(press, report, "Command1(8)")) << ReadAll(report).toStdString();  // "Xport"
        ASSERT_TRUE(WaitFor([&] { return !ReadAll(programs.PidFile()).trimmed().isEmpty(); }))
            << "a press of the enabled \"Xport\" started no browser\n" << zolt->Errors().toStdString();
        const qint64 pid = ReadAll(programs.PidFile()).trimmed().toLongLong();
        ASSERT_GT(pid, 0);
        ASSERT_FALSE(ProcessGone(pid));

        switch (c.end) {
        case StationEnd::ExitRoad:
            ASSERT_TRUE(PressWhenEnabled(press, report, "m115")) << ReadAll(report).toStdString();  // "Konec programu"
            // Answered once the question is on the screen.
            ASSERT_TRUE(PressWhenEnabled(press, report, "Yes")) << ReadAll(report).toStdString();
            ASSERT_TRUE(WaitFor([&] { return ReadAll(current).endsWith("\r\nOFF\r\n"); }))
                << ReadAll(current).toStdString() << zolt->Errors().toStdString();
            EXPECT_EQ(zolt->Finish(), 0) << zolt->Errors().toStdString();
            break;
        case StationEnd::Sigterm:
            EXPECT_EQ(zolt->Stop(), 0) << zolt->Errors().toStdString();
            EXPECT_TRUE(ReadAll(current).endsWith("\r\nOFF\r\n")) << ReadAll(current).toStdString();
            break;
        case StationEnd::Sigkill:
            zolt.reset();  // kills a program still running
            break;
        case StationEnd::BrowserFirst: {
            ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
            ASSERT_TRUE(WaitFor([pid] { return ProcessGone(pid); }));
            const std::optional<QByteArray> seen = NextCycles(current, 2);
            ASSERT_TRUE(seen) << "no cycle after the browser ended";
            EXPECT_FALSE(seen->contains("OFF"));
            ASSERT_TRUE(zolt->Running());
            EXPECT_TRUE(zolt->Errors().contains(BrowserProcess::CrashText().toUtf8())) << zolt->Errors().toStdString();
            EXPECT_EQ(zolt->Stop(), 0);
            break;
        }
        }
        EXPECT_TRUE(WaitFor([pid] { return ProcessGone(pid); }, 10000)) << "the browser outlived the station";
        if (!ProcessGone(pid)) ::kill(pid_t(pid), SIGKILL);
    }
}

}  // namespace
