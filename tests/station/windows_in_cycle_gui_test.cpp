// The small windows of the menus on a running station that publishes into a share on
// zolt-slowfs taking a second for every operation, as a network mount over a slow link does.
// Each cycle waits for its current data in that share, so a menu click often comes while a
// cycle waits: a window opened then must let that cycle end and the next ones run while the
// operator keeps it open, and what the operator did in it must still take effect.
#include "RunningStation.h"
#include "comm/TransactionState.h"
#include "shell/PasswordFile.h"
#include "shell/UserPasswords.h"
#include "sim/SimServer.h"
#include "support/PatientWait.h"
#include "support/SlowShare.h"
#include "support/TestUsers.h"
#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int SlowShareOperationMs = 1000;  // of the share, for each create, open, write, rename and mkdir
constexpr int CyclesBegunWhileOpen = 2;    // begun while the window is open: the one it opened in ended
// A window that holds the cycles is finished anyway once the test's processes spent this own time
// with it open (RestWatch): a busy machine, which slows the cycles, never counts.
constexpr qint64 HeldWindowLimitMs = 30000;

class WindowsOnARunningStation : public RunningStation {
protected:
    // One click of the operator's way to the window, made while a cycle waits; after the
    // first, only once the window `after` is open.
    struct Step {
        const char* after;
        std::function<void()> click;
    };
    // A window opened from its menu by `steps`, kept open while the cycles are counted, then
    // `finish`ed as the operator does; `done` tells when what it did took effect.
    struct Road {
        const char* what;
        std::vector<Step> steps;
        const char* window;
        std::function<void(QWidget&)> finish;
        std::function<bool()> done;
    };

    template <class T = QWidget>
    static T* Control(QWidget& window, const char* name) {
        T* control = window.findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    void Trigger(const char* item) { main->Item(QLatin1String(item))->trigger(); }

    QWidget* Child(const char* name) const {
        for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
            if (w->widget() && w->widget()->objectName() == QLatin1String(name)) return w->widget();
        return nullptr;
    }

    // The cycles begun while the road's window stayed open (until the limit above).
    int CyclesWhileOpen(const Road& road) {
        int cyclesAtOpen = -1, cyclesAtFinish = -1;
        bool done = false;
        std::unique_ptr<RestWatch> open;  // from the click that opened the window
        // A timer of each click: a click whose window runs a loop of its own stays inside it.
        std::vector<std::unique_ptr<QTimer>> timers;
        for (size_t i = 0; i < road.steps.size(); ++i) {
            auto clicked = std::make_shared<bool>(false);
            auto& t = timers.emplace_back(std::make_unique<QTimer>());
            QObject::connect(t.get(), &QTimer::timeout, [&, i, clicked] {
                const Step& step = road.steps[i];
                if (*clicked || !st.cycle.CycleRunning) return;
                if (step.after && !TopLevel(QLatin1String(step.after))) return;
                *clicked = true;
                cyclesAtOpen = cyclesRun;
                open = std::make_unique<RestWatch>();
                step.click();
            });
        }
        auto& finishing = timers.emplace_back(std::make_unique<QTimer>());
        QObject::connect(finishing.get(), &QTimer::timeout, [&] {
            QWidget* window = TopLevel(QLatin1String(road.window));
            if (cyclesAtFinish >= 0 || !window || !open) return;
            if (cyclesRun - cyclesAtOpen < CyclesBegunWhileOpen && open->Rested() < HeldWindowLimitMs) return;
            cyclesAtFinish = cyclesRun;
            road.finish(*window);
        });
        auto& awaiting = timers.emplace_back(std::make_unique<QTimer>());
        QObject::connect(awaiting.get(), &QTimer::timeout, [&] { done = done || (cyclesAtFinish >= 0 && road.done()); });
        for (auto& t : timers) t->start(10);
        EXPECT_TRUE(RunEventsUntil([&] { return done; }, 300000)) << "what the window did took no effect";
        for (auto& t : timers) t->stop();
        return cyclesAtFinish - cyclesAtOpen;
    }
};

TEST_F(WindowsOnARunningStation, OpenedInsideACyclesWaitTheyHoldNoCycleAndWhatTheyDidTakesEffect) {
    SKIP_WITHOUT_SLOW_SHARE();
    ts.WriteFile(QStringLiteral("USERS.DEFAULT"), TestDefaults());
    ASSERT_EQ(WriteDefaultUsers(st), QString());
    // The station address window opens from the LAN scan window, which its menu opens only
    // while measuring is switched off; the window stays when measuring goes on.
    Trigger("m2(0)");
    Trigger("m2(1)");
    Trigger("m2(0)");
    ASSERT_FALSE(st.cycle.CyclePaused);
    QWidget* lanScan = Child("net_scan");
    ASSERT_NE(lanScan, nullptr);
    auto* ownAddress = Control<QLabel>(*lanScan, "Label2");
    SlowShare share(SlowShareOperationMs);
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    PublishEverySecondInto(share.Path());

    const auto typeAndClick = [](QWidget& window, const char* box, const QString& text, const char* button) {
        Control<QLineEdit>(window, box)->setText(text);
        Control<QAbstractButton>(window, button)->click();
    };
    const Road roads[] = {
        {"the login window",
         {{nullptr, [&] { Trigger("m110"); }}},
         "frm_Login",
         [&](QWidget& w) { typeAndClick(w, "txtPassword", kFirst, "Command1(0)"); },
         [&] { return !TopLevel(QStringLiteral("frm_Login")) && st.AccessLevel == 1; }},
        {"the user window",
         {{nullptr, [&] { Trigger("m113"); }}},
         "frm_LogMe",
         [&](QWidget& w) {
             QFile::remove(ts.File(QStringLiteral("PASSWORD.CFG")));
             Control<QAbstractButton>(w, "Command2(3)")->click();
         },
         [&] { return !TopLevel(QStringLiteral("frm_LogMe")) && QFile::exists(ts.File(QStringLiteral("PASSWORD.CFG"))); }},
        {"the password window of the user window",
         {{nullptr, [&] { Trigger("m113"); }},
          {"frm_LogMe", [&] { Control<QAbstractButton>(*TopLevel(QStringLiteral("frm_LogMe")), "Command2(1)")->click(); }}},
         "frm_Password",
         [&](QWidget& w) {
             Control<QLineEdit>(w, "Text2")->setText(QStringLiteral("nove-heslo"));
             typeAndClick(w, "Text1", QStringLiteral("nove-heslo"), "Command1(0)");
             Control<QAbstractButton>(*TopLevel(QStringLiteral("frm_LogMe")), "Command2(3)")->click();
         },
         [&] { return !TopLevel(QStringLiteral("frm_LogMe")); }},
        {"the station address window of the LAN scan window",
         {{nullptr, [&] { QTest::mouseDClick(ownAddress, Qt::LeftButton); }}},
         "frm_IPservr",
         [&](QWidget& w) {
             const char* parts[] = {"127", "0", "0", "5"};
             for (int i = 0; i < 4; ++i)
                 Control<QLineEdit>(w, QStringLiteral("Text1(%1)").arg(i).toLatin1().constData())->setText(QLatin1String(parts[i]));
             typeAndClick(w, "Text2", QStringLiteral("0"), "Command1");
         },
         [&] { return !TopLevel(QStringLiteral("frm_IPservr")) && ownAddress->text() == QLatin1String("127.0.0.5"); }},
    };
    st.AccessLevel = 3;  // the login's road logs the administrator in
    main->ApplyAccessRights();
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        EXPECT_GE(CyclesWhileOpen(road), CyclesBegunWhileOpen) << "no cycle ran while the window was open";
    }
    main->LongTimer1().SetEnabled(false);
    share.SetDelayMs(0);

    StationWithTestDefaults again;
    again.WriteFile("PASSWORD.CFG", ts.ReadFile(QStringLiteral("PASSWORD.CFG")));
    ASSERT_EQ(LoadUsers(*again.station), QString());
    EXPECT_EQ(CheckPassword(again.station->users, QStringLiteral("nove-heslo")), 1);
    EXPECT_EQ(ts.ReadFile(QStringLiteral("IP_adresa_S.ini")), "127.0.0.5\r\n 0 \r\n");
    EXPECT_EQ(st.comm.LocalAddress, QStringLiteral("127.0.0.5"));
    EXPECT_FALSE(st.cycle.CyclePaused);
}

// The bus scan window opens only with measuring switched off: the operator switches it off
// while a cycle waits for the share and opens the window in that same wait, then presses
// "&Start" at once. That last cycle ends while the window is open, and the scan, which asks on
// the lines and with the probe cursor the cycle uses, asks nothing before it has ended.
TEST_F(WindowsOnARunningStation, TheBusScanOpenedInsideTheLastCyclesWaitScansOnceThatCycleIsOver) {
    SKIP_WITHOUT_SLOW_SHARE();
    sim::SimServer server;
    auto* com = server.addPtyLine(ts.dir.path(), 7);
    ASSERT_NE(com, nullptr) << server.lastError().toStdString();
    com->addDevice(QStringLiteral("trv4t"), 2);
    std::optional<bool> cycleRanAtFirstRequest;
    QObject::connect(&server, &sim::SimServer::requestArrived, [&] {
        if (!cycleRanAtFirstRequest) cycleRanAtFirstRequest = st.cycle.CycleRunning;
    });
    SlowShare share(SlowShareOperationMs);
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    PublishEverySecondInto(share.Path());

    // Measuring off, the window, COM7, addresses 1 to 3 and "&Start", all in one look of the
    // operator's while a cycle waits for the share: the cycle's wait lasts a quarter of its
    // period, which a busy machine may pass between two looks.
    int cyclesAtOpen = -1;
    bool pressed = false;
    QTimer operatorOpensAndPresses;
    QObject::connect(&operatorOpensAndPresses, &QTimer::timeout, [&] {
        if (cyclesAtOpen >= 0 || !inCyclePass) return;
        cyclesAtOpen = cyclesRun;
        Trigger("m2(0)");
        Trigger("m2(2)");
        QWidget* window = TopLevel(QStringLiteral("frm_Adresy"));
        if (!window) return;
        pressed = true;
        Control<QLineEdit>(*window, "Text1(2)")->setText(QStringLiteral("7"));
        Control<QLineEdit>(*window, "Text1(0)")->setText(QStringLiteral("1"));
        Control<QLineEdit>(*window, "Text1(1)")->setText(QStringLiteral("3"));
        Control<QAbstractButton>(*window, "MyButton1(0)")->click();
    });
    // Once the scan asked the three addresses and "&Start" can be pressed again, the window
    // closes; a window that holds the cycle closes after a generous limit anyway.
    std::optional<bool> scanOver, cycleRanWhileOpen;
    std::unique_ptr<RestWatch> sincePress;  // from the first look at the pressed window
    QTimer operatorCloses;
    QObject::connect(&operatorCloses, &QTimer::timeout, [&] {
        QWidget* window = TopLevel(QStringLiteral("frm_Adresy"));
        if (scanOver || !pressed || !window) return;
        if (!sincePress) sincePress = std::make_unique<RestWatch>();
        const bool over =
            server.requests().size() >= 3 && Control<QAbstractButton>(*window, "MyButton1(0)")->isEnabled();
        if (!over && sincePress->Rested() < HeldWindowLimitMs) return;
        scanOver = over;
        cycleRanWhileOpen = st.cycle.CycleRunning;
        window->close();
    });
    for (QTimer* t : {&operatorOpensAndPresses, &operatorCloses}) t->start(10);
    EXPECT_TRUE(RunEventsUntil([&] { return (cyclesAtOpen >= 0 && !pressed) || (scanOver && !st.cycle.CycleRunning); },
                               300000));
    for (QTimer* t : {&operatorOpensAndPresses, &operatorCloses}) t->stop();
    main->LongTimer1().SetEnabled(false);
    share.SetDelayMs(0);

    ASSERT_TRUE(pressed) << "the bus scan window did not open with measuring switched off";
    EXPECT_EQ(scanOver, std::optional<bool>(true)) << "the scan did not end with the window open";
    EXPECT_EQ(cycleRanWhileOpen, std::optional<bool>(false)) << "the cycle the window opened in was still held";
    EXPECT_EQ(cycleRanAtFirstRequest, std::optional<bool>(false)) << "the scan asked while the cycle waited";
    EXPECT_EQ(cyclesRun, cyclesAtOpen) << "a cycle ran with measuring switched off";
    EXPECT_TRUE(st.comm.monitor.Answers().contains(QStringLiteral("A: 2 TRV4T v 2.1")))
        << st.comm.monitor.Answers().toStdString();
}

}  // namespace
