#include "devices/ServiceWindowStation.h"
#include "devices/ui/frm_TRV3D.h"
#include "sim/GmProbeSim.h"
#include "support/Screens.h"
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <functional>

// The GM probe window in the main window, filled and written by the running cycle from a
// simulated TRV3D probe.
namespace {

using namespace infotest;

constexpr int kTrvSlot = 2;
constexpr int kTrvAddress = 4;

class Trv3dWindow : public ServiceWindowStation {
protected:
    void SetUp() override {
        ServiceWindowStation::SetUp();
        probe = static_cast<sim::Trv3dProbe*>(line->addDevice(std::make_unique<sim::Trv3dProbe>(kTrvAddress)));
        Probe(kTrvSlot, "TRV3D", kTrvAddress).Name = QStringLiteral("Brána sever");
        ShowMainWindow();
    }
    void OpenServiceWindow() { ServiceWindowStation::OpenServiceWindow(kTrvSlot); }
    frm_TRV3D* Window() const { return ServiceWindow<frm_TRV3D>(); }
    template <class T = QWidget>
    T* Control(const QString& name) {
        return ServiceControl<frm_TRV3D, T>(name);
    }
    QLineEdit* Box(int i) { return Control<QLineEdit>(QStringLiteral("Text1(%1)").arg(i)); }
    QPushButton* Button(int i) { return Control<QPushButton>(QStringLiteral("Command1(%1)").arg(i)); }
    QStringList BoxTexts() {
        QStringList texts;
        for (int i = 1; i <= 5; ++i) texts << Box(i)->text();
        return texts;
    }
    // The operator types into the box, replacing what it shows.
    void Type(int i, const QString& text) {
        QLineEdit* box = Box(i);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    // The warning banner texts shown while `act` runs, in order.
    QStringList WarningsDuring(const std::function<void()>& act) {
        QStringList warnings;
        const auto watch = QObject::connect(&st.status, &StatusModel::warningChanged, &st.status, [&] {
            if (st.status.WarningVisible()) warnings << st.status.WarningText();
        });
        act();
        QObject::disconnect(watch);
        return warnings;
    }
    bool ButtonsEnabled() {
        return Button(0)->isEnabled() && Button(1)->isEnabled() && Button(2)->isEnabled();
    }

    sim::Trv3dProbe* probe = nullptr;
};

TEST_F(Trv3dWindow, OpensTopLeftAndIsFilledInTheNextCycle) {
    OpenServiceWindow();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Nastavení TRV3D"));
    EXPECT_EQ(Window()->size(), QSize(frm_TRV3D::FormWidth / 15, frm_TRV3D::FormHeight / 15));
    EXPECT_EQ(Window()->parentWidget()->pos(), QPoint(0, 0));
    EXPECT_EQ(BoxTexts(), QStringList(5, QStringLiteral("?")));
    EXPECT_FALSE(Button(0)->isEnabled());
    EXPECT_EQ(Button(0)->text(), QStringLiteral("&Zavřít"));
    EXPECT_EQ(Button(1)->text(), QStringLiteral("&Přečíst"));
    EXPECT_EQ(Button(2)->text(), QStringLiteral("&Nastavit"));
    const char* labels[] = {
        "Mrtvá doba                                        [ x 100 ns]  Meze (300 - 700) ns",
        "Kalibrační konstanta :                     Meze (500 - 600) ",
        "Stat. chyba měření  :                      [%]   Meze (5 - 30) %",
        "Off-set :                                                     [nSv/h]  Meze (0 - 32767) nSv/h",
        "Signalizační úroveň :                           [nSv/h]  Meze (0 - 32767) nSv/h"};
    const int maxLengths[] = {3, 3, 2, 5, 5};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(Control<QLabel>(QStringLiteral("Label1(%1)").arg(i))->text(), QString::fromUtf8(labels[i - 1]));
        EXPECT_EQ(Box(i)->maxLength(), maxLengths[i - 1]);
    }

    Tick();
    QList<QByteArray> expected{"D"};
    for (int k = 0; k < 4; ++k) expected << Bytes({'L', 0, k});
    expected << "N";
    for (int n = 2; n <= 6; ++n) expected << Bytes({'R', n});
    EXPECT_EQ(Bodies(kTrvAddress), expected);
    EXPECT_EQ(BoxTexts(), (QStringList{"450", "550", "10", "0", "1000"}));
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_TRUE(SaveScreen(Window(), QStringLiteral("frm_TRV3D")));
    screen::ExpectControlsShown(Window());
    // The information window beside it, as the cycle filled it.
    QWidget* info = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frm_Info") && w->isVisible()) info = w;
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(SaveScreen(info, QStringLiteral("frm_Info_TRV3D")));
    screen::ExpectControlsShown(info);

    // Later cycles refresh the information window only.
    CycleWithRequestsCleared();
    EXPECT_EQ(Bodies(kTrvAddress).size(), 6);
}

// The banner texts refusing parameters 2 to 6, in the order they are written.
const char* const kRefusals[] = {"Parametr MRTVÁ DOBA je mimo povolený rozsah !",
                                 "Parametr KALIBRAČNÍ KONSTANTA je mimo povolený rozsah !",
                                 "Parametr STATISTICKÁ CHYBA je mimo povolený rozsah !",
                                 "Parametr OFFSET je mimo povolený rozsah !",
                                 "Parametr SIGNALIZAČNÍ ÚROVEŇ je mimo povolený rozsah !"};

struct WriteCase {
    const char* name;
    QStringList typed;          // boxes 1..5
    QList<QByteArray> writes;   // "W" payloads, in order
    QStringList refusals;       // warnings, in order
    float alarm1;               // limit 1 afterwards (500 before)
};

TEST_F(Trv3dWindow, WriteChecksEachParameterAndReadsEveryOneBack) {
    const auto [deadTime, calibration, error, offset, level] = kRefusals;
    auto u = [](const char* t) { return QString::fromUtf8(t); };
    const WriteCase cases[] = {
        {"low edges out", {"299", "499", "4", "0", "1500"},
         {Bytes({5, 0, 0}), Bytes({6, 16, 150})}, {u(deadTime), u(calibration), u(error)}, 1500},
        {"high edges out", {"701", "601", "31", "40000", "0"},
         {Bytes({6, 0, 0})}, {u(deadTime), u(calibration), u(error), u(offset)}, 0},
        {"edges in", {"300", "500", "5", "32767", "999"},
         {Bytes({2, 1, 44}), Bytes({3, 1, 244}), Bytes({4, 0, 5}), Bytes({5, 127, 255}), Bytes({6, 3, 231})},
         {}, 999},
        {"upper edges in", {"700", "600", "30", "1", "1000"},
         {Bytes({2, 2, 188}), Bytes({3, 2, 88}), Bytes({4, 0, 30}), Bytes({5, 0, 1}), Bytes({6, 16, 100})},
         {}, 1000},
        // A box without a number is no 0: nothing of it reaches the probe or limit 1.
        {"empty boxes", {"", "", "", "", ""},
         {}, {u(deadTime), u(calibration), u(error), u(offset), u(level)}, 500},
        {"no digits in offset and level", {"450", "550", "10", "(-.=)", "-."},
         {Bytes({2, 1, 194}), Bytes({3, 2, 38}), Bytes({4, 0, 10})}, {u(offset), u(level)}, 500},
        // A refused level is no limit either: every reading would be an alarm.
        {"negative level", {"450", "550", "10", "0", "-5"},
         {Bytes({2, 1, 194}), Bytes({3, 2, 38}), Bytes({4, 0, 10}), Bytes({5, 0, 0})}, {u(level)}, 500},
    };
    OpenServiceWindow();
    Tick();
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        st.probes[kTrvSlot].Alarm1 = 500;
        probe->writes.clear();
        for (int i = 1; i <= 5; ++i) Type(i, c.typed[i - 1]);
        QTest::mouseClick(Button(2), Qt::LeftButton);
        EXPECT_FALSE(ButtonsEnabled());
        const QStringList warnings = WarningsDuring([this] { CycleWithRequestsCleared(); });
        EXPECT_EQ(probe->writes, c.writes);
        EXPECT_EQ(warnings, c.refusals);
        if (!c.refusals.isEmpty()) EXPECT_EQ(st.status.WarningIntervalMs(), 3000);
        int reads = 0;
        for (const QByteArray& b : Bodies(kTrvAddress)) reads += b.startsWith('R');
        EXPECT_EQ(reads, 5);
        QStringList held;
        for (int n = 2; n <= 5; ++n) held << QString::number(probe->parameters[size_t(n)]);
        EXPECT_EQ(BoxTexts().mid(0, 4), held);
        EXPECT_EQ(st.probes[kTrvSlot].Alarm1, c.alarm1);
        EXPECT_TRUE(ButtonsEnabled());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("DIDU.CFG"))));
}

// A read that fails shows "?": the bytes of "ERR3" would read as 21074, which the next
// write would send back as the offset.
TEST_F(Trv3dWindow, FailedParameterReadShowsUnknown) {
    line->addFault(kTrvAddress, "R", sim::SimFault::silence());
    OpenServiceWindow();
    Tick();
    EXPECT_EQ(BoxTexts(), QStringList(5, QStringLiteral("?")));
    EXPECT_TRUE(ButtonsEnabled());
}

// "&Nastavit" after a read that failed: the "?" of every box is refused, the probe keeps
// its parameters and limit 1 stays, so the readings are not all alarms from then on.
TEST_F(Trv3dWindow, UnknownParametersAreNotWritten) {
    line->addFault(kTrvAddress, "R", sim::SimFault::silence());
    st.probes[kTrvSlot].Alarm1 = 500;
    OpenServiceWindow();
    Tick();
    ASSERT_EQ(BoxTexts(), QStringList(5, QStringLiteral("?")));
    QTest::mouseClick(Button(2), Qt::LeftButton);
    const QStringList warnings = WarningsDuring([this] { CycleWithRequestsCleared(); });
    EXPECT_EQ(probe->writes, QList<QByteArray>{});
    QStringList expected;
    for (const char* r : kRefusals) expected << QString::fromUtf8(r);
    EXPECT_EQ(warnings, expected);
    EXPECT_EQ(st.probes[kTrvSlot].Alarm1, 500);
    EXPECT_EQ(BoxTexts(), QStringList(5, QStringLiteral("?")));
    EXPECT_TRUE(ButtonsEnabled());
}

TEST_F(Trv3dWindow, BoxesTakeOnlyTheCharactersOfANumber) {
    OpenServiceWindow();
    Type(4, QStringLiteral("a1x2p"));
    EXPECT_EQ(Box(4)->text(), QStringLiteral("12p"));
    Type(4, QStringLiteral("(-.=)9"));
    EXPECT_EQ(Box(4)->text(), QStringLiteral("(-.=)"));
    Type(1, QStringLiteral("7009"));
    EXPECT_EQ(Box(1)->text(), QStringLiteral("700"));
}

// Closing drops the request: a write left by the window is never made once it is gone.
TEST_F(Trv3dWindow, CloseBoxDropsThePendingRequest) {
    OpenServiceWindow();
    Tick();
    Type(1, QStringLiteral("600"));
    QTest::mouseClick(Button(2), Qt::LeftButton);
    Window()->parentWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(st.devices.ServiceRequest, 0);
    CycleWithRequestsCleared();
    for (const QByteArray& body : Bodies(kTrvAddress)) EXPECT_FALSE(body.startsWith('W') || body.startsWith('R'));
    EXPECT_EQ(Bodies(kTrvAddress).size(), 6);  // the information window is still served
}

TEST_F(Trv3dWindow, CloseButtonClosesBothWindows) {
    OpenServiceWindow();
    Tick();
    QTest::mouseClick(Button(0), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_FALSE(st.displays.Info.Open);
    CycleWithRequestsCleared();
    EXPECT_EQ(Bodies(kTrvAddress), QList<QByteArray>{"D"});
}

// The window closed and opened again while its read is under way: the new window keeps its
// own request and its "?" until the next turn reads for it.
TEST_F(Trv3dWindow, WindowReopenedDuringItsReadKeepsItsOwnRequest) {
    OpenServiceWindow();
    bool reopened = false;
    const auto watch = QObject::connect(line, &sim::SimLine::requestArrived, line, [&](const sim::SimRequest& r) {
        if (reopened || !r.body.startsWith('R')) return;
        reopened = true;
        info::PressService(st);
    });
    Tick();
    QObject::disconnect(watch);
    ASSERT_TRUE(reopened);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(BoxTexts(), QStringList(5, QStringLiteral("?")));
    EXPECT_FALSE(ButtonsEnabled());
    EXPECT_EQ(st.devices.ServiceRequest, 1);
    CycleWithRequestsCleared();
    EXPECT_EQ(BoxTexts(), (QStringList{"450", "550", "10", "0", "1000"}));
    EXPECT_TRUE(ButtonsEnabled());
}

TEST_F(Trv3dWindow, EscapeResumesTheCycleAndClosesBothWindows) {
    OpenServiceWindow();
    st.cycle.CyclePaused = true;
    QTest::keyClick(Box(2), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(st.cycle.CyclePaused);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_FALSE(st.displays.Info.Open);
    EXPECT_EQ(st.devices.ServiceRequest, 0);
}

// "&Servis" of the information window shows the window again, which asks for the parameters.
TEST_F(Trv3dWindow, ServiceButtonOfTheInformationWindowReopensIt) {
    OpenServiceWindow();
    Tick();
    Window()->parentWidget()->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(Window(), nullptr);
    info::PressService(st);
    QCoreApplication::processEvents();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(BoxTexts(), QStringList(5, QStringLiteral("?")));
    CycleWithRequestsCleared();
    EXPECT_EQ(BoxTexts(), (QStringList{"450", "550", "10", "0", "1000"}));
}

}  // namespace
