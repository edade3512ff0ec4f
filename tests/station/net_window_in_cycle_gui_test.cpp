// The shared-folder window as an operator meets it on a running station: the real main window
// started as the program starts it, its main timer running on the real clock, the station
// publishing into a share on zolt-slowfs that takes a second for every operation, as a network
// mount over a slow link does. Each cycle waits for its current data in that share, so a menu
// click often comes while a cycle waits; a window opened then must not hold the measuring.
#include "RunningStation.h"
#include "support/PatientWait.h"
#include "support/Screens.h"
#include "support/SlowShare.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

constexpr int OperationMs = 1000;  // of the share, for each create, open, write, rename and mkdir

class NetWindowOnARunningStation : public RunningStation {
protected:
    static QDialog* ShareWindow() { return qobject_cast<QDialog*>(TopLevel(QStringLiteral("frm_database"))); }
};

// The window is clicked open while a cycle waits for its current data in the share. The
// cycle it opened in ends and the next ones run while the window is open, and they go on
// while "NET" copies the archive into that share, one file after another at a second for each
// operation. Once cycles ran during the copy, the share goes fast so that "NET" ends.
TEST_F(NetWindowOnARunningStation, OpenedInsideACyclesWaitItHoldsNoCycleWhileOpenOrWhileNetCopies) {
    constexpr int CyclesWanted = 3;
    // A window that holds the cycles is pressed anyway once the test's processes spent this own
    // time with it open (RestWatch): a busy machine, which slows the cycles, never counts.
    constexpr qint64 OpenLimitMs = 30000;
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share(OperationMs);
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    PublishEverySecondInto(share.Path());

    bool openedInACycle = false;
    int cyclesAtOpen = -1, cyclesAtPress = -1, cyclesAtEnd = -1;
    std::unique_ptr<RestWatch> open;  // from the menu that opened the window
    QTimer operatorOpens;  // the menu, while a cycle waits for the share
    QObject::connect(&operatorOpens, &QTimer::timeout, [&] {
        if (cyclesAtOpen >= 0 || !st.cycle.CycleRunning) return;
        openedInACycle = true;
        cyclesAtOpen = cyclesRun;
        open = std::make_unique<RestWatch>();
        main->Item(QStringLiteral("m117"))->trigger();
    });
    QTimer operatorPresses;  // "NET" into the same share, once cycles ran with the window open
    QObject::connect(&operatorPresses, &QTimer::timeout, [&] {
        QDialog* window = ShareWindow();
        if (cyclesAtPress >= 0 || !window) return;
        if (cyclesRun - cyclesAtOpen < CyclesWanted && (!open || open->Rested() < OpenLimitMs)) return;
        cyclesAtPress = cyclesRun;
        QObject::connect(window, &QDialog::finished, [&] { cyclesAtEnd = cyclesRun; });
        window->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(share.Path());
        window->findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(true);
        window->findChild<QAbstractButton*>(QStringLiteral("Command1(1)"))->click();
    });
    QTimer shareGoesFast;  // once cycles ran while "NET" copied, or it copied two databases
    QObject::connect(&shareGoesFast, &QTimer::timeout, [&] {
        if (cyclesAtPress < 0) return;
        const auto* copy = main->findChild<QProgressDialog*>();
        const bool copiedTwo = copy && copy->isVisible() && copy->value() >= 2;
        if (cyclesRun - cyclesAtPress < CyclesWanted && !copiedTwo) return;
        shareGoesFast.stop();
        share.SetDelayMs(0);
    });
    for (QTimer* t : {&operatorOpens, &operatorPresses, &shareGoesFast}) t->start(10);
    ASSERT_TRUE(RunEventsUntil([&] { return cyclesAtEnd >= 0; }, 300000)) << "\"NET\" did not end";
    main->LongTimer1().SetEnabled(false);
    share.SetDelayMs(0);

    EXPECT_TRUE(openedInACycle);
    EXPECT_GE(cyclesAtPress - cyclesAtOpen, CyclesWanted) << "no cycle ran while the window was open";
    EXPECT_GE(cyclesAtEnd - cyclesAtPress, CyclesWanted) << "no cycle ran while \"NET\" copied";
    EXPECT_EQ(ts.ReadFile(QStringLiteral("CESTY.CFG")), QFile::encodeName(share.Path()) + "\r\n 1 \r\n");
    EXPECT_EQ(st.status.PanelText(1), QStringLiteral("Archiv je nakopírován do adresáře ") + share.Path() +
                                          QStringLiteral("/DATABASE"));
    EXPECT_FALSE(st.cycle.CyclePaused);
    EXPECT_TRUE(st.shareCopier.WaitIdle(60000));
}

// "NET" pressed while a cycle waits for its current data in the share waits for that cycle to
// end, and says so in its window. It takes the folder and the switch as they stood when it was
// pressed: the box and the check box take no keys and no clicks meanwhile, and what the
// operator tries there changes nothing.
TEST_F(NetWindowOnARunningStation, PressedInsideACyclesWaitItSaysSoAndTakesTheFolderAsPressed) {
    SKIP_WITHOUT_SLOW_SHARE();
    SlowShare share(OperationMs);
    ASSERT_TRUE(share.Mounted()) << share.Error().toStdString();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString pressed = elsewhere.filePath(QStringLiteral("Sdileni"));
    PublishEverySecondInto(share.Path());
    main->Item(QStringLiteral("m117"))->trigger();
    ASSERT_TRUE(RunEventsUntil([] { return ShareWindow() != nullptr; }, 30000)) << "no shared-folder window";

    struct Seen {
        bool pressedInACycle = false;
        bool ranAtOnce = false;  // the press did not wait
        QString waitText;        // shown while it waited
        bool boxEnabled = true, checkEnabled = true;
        bool ended = false;
    } seen;
    QTimer operatorPresses;  // inside a cycle's wait for the share
    QObject::connect(&operatorPresses, &QTimer::timeout, [&] {
        QDialog* window = ShareWindow();
        if (seen.pressedInACycle || !window || !inCyclePass) return;
        seen.pressedInACycle = true;
        operatorPresses.stop();
        QObject::connect(window, &QDialog::finished, [&] { seen.ended = true; });
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
        auto* check = window->findChild<QCheckBox*>(QStringLiteral("Check1"));
        box->setText(pressed);
        check->setChecked(true);
        window->findChild<QAbstractButton*>(QStringLiteral("Command1(1)"))->click();
        seen.ranAtOnce = seen.ended;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible() && label->text().startsWith(QStringLiteral("Čeká"))) seen.waitText = label->text();
        seen.boxEnabled = box->isEnabled();
        seen.checkEnabled = check->isEnabled();
        SaveScreen(window, QStringLiteral("frm_database_waiting_for_cycle"));
        // What the operator then tries while "NET" waits.
        QTest::keyClicks(box, QStringLiteral("-jinde"));
        QTest::mouseClick(check, Qt::LeftButton);
        share.SetDelayMs(0);  // the cycle's copy ends soon, and with it the wait
    });
    operatorPresses.start(10);
    ASSERT_TRUE(RunEventsUntil([&] { return seen.ended; }, 120000)) << "\"NET\" did not end";
    main->LongTimer1().SetEnabled(false);

    ASSERT_TRUE(seen.pressedInACycle);
    EXPECT_FALSE(seen.ranAtOnce) << "\"NET\" ran inside the cycle's wait";
    EXPECT_EQ(seen.waitText, QStringLiteral("Čeká se na dokončení cyklu měření, čekejte prosím."));
    EXPECT_FALSE(seen.boxEnabled) << "the folder box took keys while \"NET\" waited";
    EXPECT_FALSE(seen.checkEnabled) << "the check box took clicks while \"NET\" waited";
    EXPECT_EQ(ts.ReadFile(QStringLiteral("CESTY.CFG")), QFile::encodeName(pressed) + "\r\n 1 \r\n");
    EXPECT_EQ(st.archive.SharePath, pressed);
    EXPECT_EQ(st.archive.ShareEnabled[0], 1);
    EXPECT_TRUE(QFileInfo::exists(pressed + QStringLiteral("/didu.akt")));
    EXPECT_TRUE(st.shareCopier.WaitIdle(60000));
}

}  // namespace
