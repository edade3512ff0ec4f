#include "cycle/InfoWindowStation.h"
#include "comm/GmProbeCommands.h"
#include "devices/RadonWindow.h"
#include "cycle/StatusColours.h"
#include "displays/BarRow.h"
#include "sim/AerosolMonitorSim.h"
#include "sim/GmProbeSim.h"
#include "sim/RadonProbeSim.h"
#include "support/E2eFiles.h"
#include "support/ServingStationFolder.h"

// The cycle's last step of a probe's turn while the operator has the probe's information
// window open: which exchanges it makes, on which link, and what the window then shows.
namespace {

using namespace infotest;

class ProbeInfoWindow : public InfoWindowStation {};

const QByteArray Lf = "\r\n";

TEST_F(ProbeInfoWindow, Trv3dIdentificationLimitsAndReadingEveryCycle) {
    auto* probe = static_cast<sim::Trv3dProbe*>(line->addDevice(std::make_unique<sim::Trv3dProbe>(4)));
    Probe(2, "TRV3D", 4);
    OpenInfoWindow(2);
    for (int cycle = 0; cycle < 2; ++cycle) {
        CycleWithRequestsCleared();
        const QList<sim::SimRequest> r = RequestsTo(4);
        ASSERT_EQ(r.size(), 6);
        EXPECT_EQ(r[0].body, "D");  // the cycle's own reading
        for (int k = 0; k < 4; ++k) EXPECT_EQ(r[1 + k].body, Bytes({'L', 0, k}));
        EXPECT_EQ(r[5].body, "N");
        EXPECT_GE(r[5].atMs - r[4].atMs, 95);
    }
    EXPECT_EQ(InfoText(), QStringLiteral("Popis : Sonda 2\r\nPort RS485 :") + Connection() +
                              QStringLiteral("\r\nTyp a verze : TRV3D v 3.2\r\n"
                                             "v.č.: SN 31-0457\r\nInv.c.: INV 2207\r\n"
                                             "Datum kalibrace : 12.04.2025\r\n"
                                             "Alarm 1 : 500 [nSv/h]\r\nAlarm 2 : 2500.5 [nSv/h]\r\n"
                                             "Alarm 3 : 7000 [nSv/h]\r\n"
                                             "PFDE = 10 [nSv/h]\r\nNimp = 987654\r\n"));
    EXPECT_TRUE(st.displays.Info.Command1Enabled);
    EXPECT_EQ(probe->writes.size(), 0);
}

TEST_F(ProbeInfoWindow, UnitShorterThanFourCharactersIsShownWhole) {
    line->addDevice(std::make_unique<sim::Trv3dProbe>(4));
    Probe(2, "TRV3D", 4, "Gy");
    OpenInfoWindow(2);
    Tick();
    EXPECT_TRUE(InfoText().contains(QStringLiteral("Alarm 1 : 500 [nGy]\r\n")));
}

// Without the window open for the probe, or for a type without a block, only the cycle's own
// request goes out and the window keeps its design text.
TEST_F(ProbeInfoWindow, NoExchangesWithoutAnOpenWindowOrForOtherTypes) {
    line->addDevice(std::make_unique<sim::Trv3dProbe>(4));
    line->addDevice(std::make_unique<sim::Trv3dProbe>(5));
    Probe(2, "TRV3D", 4);
    Probe(3, "TRV3D2", 5);
    Tick();
    EXPECT_EQ(Bodies(4), QList<QByteArray>{"D"});
    OpenInfoWindow(3);
    CycleWithRequestsCleared();
    EXPECT_EQ(Bodies(4), QList<QByteArray>{"D"});
    EXPECT_EQ(Bodies(5), QList<QByteArray>{"D"});
    EXPECT_EQ(InfoText(), InfoWindowModel::DesignText1);
    OpenInfoWindow(2);
    info::PressEscape(st);
    CycleWithRequestsCleared();
    EXPECT_EQ(Bodies(4), QList<QByteArray>{"D"});
}

// "&Zavřít" of the information window cannot be pressed while a block talks to the probe.
TEST_F(ProbeInfoWindow, InfoCloseIsDisabledWhileTheBlockRuns) {
    line->addDevice(std::make_unique<sim::Trv3dProbe>(4));
    line->addDevice(std::make_unique<sim::Trv4tProbe>(6));
    Probe(2, "TRV3D", 4);
    Probe(3, "TRV4T", 6);
    for (int slot : {2, 3}) {
        SCOPED_TRACE(slot);
        OpenInfoWindow(slot);
        QList<bool> enabledAtArrival;
        const int address = st.probes[slot].Address;
        const auto watch = QObject::connect(line, &sim::SimLine::requestArrived, line, [&](const sim::SimRequest& r) {
            if (r.destination == address) enabledAtArrival << st.displays.Info.Command1Enabled;
        });
        Tick();
        QObject::disconnect(watch);
        ASSERT_GE(enabledAtArrival.size(), 4);
        EXPECT_TRUE(enabledAtArrival.front());  // the cycle's own request of the probe
        EXPECT_EQ(enabledAtArrival.count(false), enabledAtArrival.size() - 1) << slot;
        EXPECT_TRUE(st.displays.Info.Command1Enabled);
    }
}

// A request names the window that left it: the radon window's "write parameters" (2) is no
// GM parameter write.
TEST_F(ProbeInfoWindow, Trv3dBlockLeavesAnotherWindowsRequest) {
    auto* probe = static_cast<sim::Trv3dProbe*>(line->addDevice(std::make_unique<sim::Trv3dProbe>(4)));
    Probe(2, "TRV3D", 4);
    OpenInfoWindow(2);
    st.devices.Trv3dWindow.Text1 = {"", "600", "550", "10", "0", "1000"};
    st.devices.LeaveServiceRequest(QStringLiteral("frm_radon"), 2);
    Tick();
    EXPECT_TRUE(probe->writes.isEmpty());
    EXPECT_EQ(Bodies(4).size(), 6);
    EXPECT_EQ(st.devices.ServiceRequestOf(QStringLiteral("frm_radon")), 2);
    st.devices.LeaveServiceRequest(QStringLiteral("frm_TRV3D"), 2);
    CycleWithRequestsCleared();
    EXPECT_EQ(probe->writes.size(), 5);
    EXPECT_EQ(st.devices.ServiceRequest, 0);
}

TEST_F(ProbeInfoWindow, Trv3dFailedReadingShowsItsResultCode) {
    line->addDevice(std::make_unique<sim::Trv3dProbe>(4));
    Probe(2, "TRV3D", 4);
    line->addFault(4, "N", sim::SimFault::silence());
    OpenInfoWindow(2);
    Tick();
    EXPECT_TRUE(InfoText().endsWith(QStringLiteral("PFDE = ERR3 [nSv/h]\r\nNimp = ERR3\r\n")))
        << InfoText().toStdString();
}

// A probe nothing answers for (simulated, or served by another station's file, which
// answers no identification request) shows its identification lines empty: never the bytes
// of the request, which a window draws as box glyphs.
TEST_F(ProbeInfoWindow, Trv3dWithoutADeviceShowsEmptyIdentificationLines) {
    QTemporaryDir served;
    for (const QString& connection : {QStringLiteral("RANDOM"), "FILE:" + served.path()}) {
        SCOPED_TRACE(connection.toStdString());
        Probe(2, "TRV3D", 4).Connection = connection;
        OpenInfoWindow(2);
        Tick();
        const QString text = InfoText();
        for (const char* label : {"Typ a verze : ", "v.č.: ", "Inv.c.: ", "Datum kalibrace : "})
            EXPECT_TRUE(text.contains(QString::fromUtf8(label) + QStringLiteral("\r\n")))
                << label << " in " << text.toStdString();
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

struct Trv4tCase {
    const char* deviceCode;  // what the start-up read
    QList<QByteArray> bodies;  // after the cycle's own "N" and the block's "C", before "T..."
    const char* periodUnit;    // nullptr: the text is not written
};

TEST_F(ProbeInfoWindow, Trv4tCommandSetFollowsTheStartUpDeviceCode) {
    auto* probe = static_cast<sim::Trv4tProbe*>(line->addDevice(std::make_unique<sim::Trv4tProbe>(6)));
    const Trv4tCase cases[] = {
        {"?", {"LRV", Bytes({'L', 'R', 'L', 1}), Bytes({'L', 'R', 'L', 2}), Bytes({'L', 'R', 'L', 3}),
               Bytes({'L', 'R', 'T', 0}), Bytes({'L', 'R', 'T', 1})}, " [min]"},
        {"TRV4T v 1.4", {"LRV", Bytes({'L', 'R', 'L', 1}), Bytes({'L', 'R', 'L', 2}),
                         Bytes({'L', 'R', 'L', 3}), Bytes({'L', 'R', 'T', 0}), Bytes({'L', 'R', 'T', 1})},
         " [min]"},
        {"TRV4T v 2.1", {"LRV", "LRP"}, " [s]"},
        {"x v 2", {}, nullptr},
    };
    for (const Trv4tCase& c : cases) {
        SCOPED_TRACE(c.deviceCode);
        Probe(3, "TRV4T", 6).DeviceCode = QString::fromLatin1(c.deviceCode);
        OpenInfoWindow(3);
        const int clockRequests = probe->clockRequests;
        CycleWithRequestsCleared();
        QList<QByteArray> bodies = Bodies(6);
        ASSERT_GE(bodies.size(), 3);
        EXPECT_EQ(bodies.takeFirst(), "N");
        EXPECT_EQ(bodies.takeFirst(), "C");
        EXPECT_TRUE(bodies.takeLast().startsWith('T'));
        EXPECT_EQ(bodies, c.bodies);
        EXPECT_EQ(probe->clockRequests, clockRequests + 1);
        EXPECT_EQ(probe->clock, clock.Now());
        if (!c.periodUnit) {
            EXPECT_EQ(InfoText(), InfoWindowModel::DesignText1);
            continue;
        }
        const QString unit = QString::fromLatin1(c.periodUnit);
        EXPECT_EQ(InfoText(),
                  QStringLiteral("Popis : Sonda 3\r\nIP:port :") + Connection() +
                      QStringLiteral("\r\nKód : TRV4T v 2.1\r\nv.č.: TRV4T ASC(1) SN-0042\r\n"
                                     "Počet záznamů : 7\r\nN [Imp] = 1234\r\nT [s] = 60\r\n"
                                     "Stav  = 00000000\r\nLimit 1 : 100 [cps]\r\nLimit 2 : 200 [cps]\r\n"
                                     "Limit 3 : 300 [cps]\r\n") +
                      QStringLiteral("Čas záznamů NORM. : %1").arg(10) + unit + Lf +
                      QStringLiteral("Čas záznamů ALARM : 1") + unit + Lf);
    }
}

// An unanswered limit shows 0, not what another probe's answer left.
TEST_F(ProbeInfoWindow, Trv4tUnansweredLimitShowsZero) {
    line->addDevice(std::make_unique<sim::Trv4tProbe>(6));
    Probe(3, "TRV4T", 6);
    st.comm.Replies<GmReplies>().GmLimit2 = 999;
    line->addFault(6, "LRL", sim::SimFault::silence());
    OpenInfoWindow(3);
    Tick();
    EXPECT_TRUE(InfoText().contains(QStringLiteral("Limit 2 : 0 [cps]\r\n"))) << InfoText().toStdString();
}

// A silent probe's window shows none of what another probe of its type answered in the same
// cycle: the lines of the answers it did not give stay empty.
TEST_F(ProbeInfoWindow, SilentProbeShowsNothingThatAnotherProbeAnswered) {
    st.comm.AnswerTimeout = 100;
    auto* trv4t = static_cast<sim::Trv4tProbe*>(line->addDevice(std::make_unique<sim::Trv4tProbe>(6)));
    trv4t->storedRecords = 7;
    trv4t->status = 0x05;
    line->addDevice(std::make_unique<sim::RadonProbe>(8));
    const struct {
        const char* type;
        int answering;  // the address of the probe that answers, in slot 1
        QStringList emptyLines;
    } cases[] = {
        {"TRV4T", 6, {"Počet záznamů : \r\n", "N [Imp] = \r\n", "T [s] = \r\n", "Stav  = \r\n"}},
        {"KORVIN", 8, {"Počet záznamů : \r\n", "N [Imp] = \r\n", "av [Bq/m3] = \r\n", "ImpVN = \r\n",
                       "Diskr 1 :  [kanal]\r\n", "KalKon : "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Probe(1, c.type, c.answering);
        Probe(2, c.type, 9);  // nobody at address 9
        OpenInfoWindow(2);
        Tick();
        ASSERT_FALSE(Bodies(c.answering).isEmpty());  // the other probe did answer
        if (QLatin1String(c.type) == QLatin1String("KORVIN")) {
            // Its service window's "Načti parametry", served in the next turn, fills no box
            // with the other probe's values, so none can be written back into this one.
            radon::OpenWindow(st);
            Tick();
            const RadonWindowModel& service = st.devices.Radon;
            for (auto box : {RadonWindowModel::Box::Window1, RadonWindowModel::Box::Calibration,
                             RadonWindowModel::Box::Gain, RadonWindowModel::Box::RecordCount,
                             RadonWindowModel::Box::Temperature})
                EXPECT_EQ(service.Boxes[box], QString()) << int(box);
            EXPECT_EQ(service.ClockText, QString());
        }
        const QString text = InfoText();
        EXPECT_TRUE(text.contains(QStringLiteral("Kód : ERR3\r\n"))) << text.toStdString();
        // A line is empty up to its end: its line break, or the end of the text.
        for (const QString& empty : c.emptyLines)
            EXPECT_TRUE(empty.endsWith(QStringLiteral("\r\n")) ? text.contains(empty) : text.endsWith(empty))
                << empty.toStdString() << " in " << text.toStdString();
    }
}

// A probe that another station serves through its current-data file: what that file gives is
// the probe's answer in its turn, and its window shows it; what the file does not hold (the
// device's own counters, climate, status) stays empty, as for a probe that did not answer.
TEST_F(ProbeInfoWindow, ServedProbeShowsWhatItsFileGave) {
    QTemporaryDir serving;
    const struct {
        const char* type;
        const char* unit;
        double published;     // the serving station's value for the probe
        QStringList shown;    // lines as the window shows them
    } cases[] = {
        {"KORVIN", "Bq/m3", 500,
         {"N [Imp] = \r\n", "av [Bq/m3] = 500\r\n", "T [°C] = \r\n", "ImpVN = \r\n"}},
        {"TRV4T", "imp", 20.6, {"Počet záznamů : \r\n", "N [Imp] = 21\r\n", "T [s] = 1\r\n", "Stav  = \r\n"}},
        {"TRV3D", "uSv/h", 120, {"PFDE = 120 [nSv/h]\r\nNimp = \r\n"}},
        {"TRV3D", "imp/s", 987, {"PFDE =  [nmp/s]\r\nNimp = 987\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " in " + c.unit);
        SeenToPublish(st, serving.path(), clock.Now());
        WriteServingStation(serving.path(), {{3, c.published}}, clock.Now());
        ProbeRecord& p = Probe(2, c.type, 9, c.unit);
        p.Connection = QStringLiteral("FILE:") + serving.path();
        p.Configuration = QStringLiteral("X - FILE:K03");  // the serving station's slot 3
        st.setupGrid.SetCell(2, ProbeGrid::ColConfiguration, p.Configuration);
        OpenInfoWindow(2);
        Tick();
        ASSERT_EQ(st.cycle.StatusOf(2), QLatin1Char('M'));  // the file was read
        const QString text = InfoText();
        for (const QString& line : c.shown)
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << " in " << text.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

namespace {

// The served probe kinds whose windows show a reading, and the value lines of each.
struct ServedKind {
    const char* type;
    const char* unit;
    QStringList valueLines;  // as the window shows them once nothing was read
};
const ServedKind ServedKinds[] = {
    {"KORVIN", "Bq/m3", {"av [Bq/m3] = \r\n"}},
    {"TRV4T", "imp", {"N [Imp] = \r\n", "T [s] = \r\n"}},
    {"TRV3D", "uSv/h", {"PFDE =  [nSv/h]\r\nNimp = \r\n"}},
    {"TRV3D", "imp/s", {"PFDE =  [nmp/s]\r\nNimp = \r\n"}},
};

// The status and value text of a slot in a current-data line.
QString PublishedSlot(const QByteArray& file, int slot) {
    const QString line = QString::fromLatin1(file.left(file.indexOf("\r\n")));
    if (line.size() < 19 + 64 + 64 * 11) return {};
    return line.at(18 + slot) + QLatin1Char(' ') + line.mid(84 + 11 * (slot - 1), 10);
}

}  // namespace

class ServedProbeWindow : public ProbeInfoWindow {
protected:
    // Slot 2 shows the serving station's slot 3, its window open.
    ProbeRecord& ServedProbe(const ServedKind& kind) {
        ProbeRecord& p = Probe(2, kind.type, 9, kind.unit);
        p.Connection = QStringLiteral("FILE:") + serving.path();
        p.Configuration = QStringLiteral("X - FILE:K03");
        st.setupGrid.SetCell(2, ProbeGrid::ColConfiguration, p.Configuration);
        OpenInfoWindow(2);
        return p;
    }
    QString Published() const { return PublishedSlot(e2e::ReadAll(dir.filePath("DIDU.AKT")), 2); }
    // No value of the served probe in its window, its record sums (as they were before the turn)
    // or this station's file.
    void ExpectNoValue(const ServedKind& kind, const ProbeRecord& p, double sumsBefore = 0) {
        const QString text = InfoText();
        for (const QString& line : kind.valueLines)
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << " in " << text.toStdString();
        EXPECT_EQ(p.Value, 0);
        EXPECT_EQ(st.cycle.AccumulatedValue[2], sumsBefore);
        EXPECT_EQ(Published().right(10), QStringLiteral("0.0000E+00"));
    }
    QTemporaryDir serving;
};

// A slot its serving station marks as without a reading ("P") passes on its code and no value,
// from its first turn: not the 77 standing in its field, nor the lower range a reading is
// raised to, in no window line, record sum or this station's file. Its row shows it failed,
// as the serving station's own row does. It is the server's failure, not the link's: however
// long it lasts, it never takes this station's probe into its own failure state, and the
// reading the server has again is taken at once.
TEST_F(ServedProbeWindow, ASlotWithoutAReadingPassesOnNoValue) {
    constexpr int LongerThanSevenTurns = 8;
    for (const ServedKind& kind : ServedKinds) {
        for (const float rangeMin : {0.0f, 10.0f}) {
            SCOPED_TRACE(std::string(kind.type) + " in " + kind.unit + " from " + std::to_string(rangeMin));
            WriteServingStation(serving.path(), {{3, 77}}, clock.Now(), u'P');
            ProbeRecord& p = ServedProbe(kind);
            p.RangeMin = rangeMin;
            st.cycle.AccumulatedValue[2] = 0;
            st.cycle.FailureCount[2] = 0;
            st.comm.monitor.ClearLogHistory();
            for (int turn = 1; turn <= LongerThanSevenTurns; ++turn) {
                SCOPED_TRACE(turn);
                Tick();
                EXPECT_EQ(st.cycle.StatusOf(2), QLatin1Char('P'));
                ExpectNoValue(kind, p);
                EXPECT_EQ(Published(), QStringLiteral("P 0.0000E+00"));
                const BarRow row = st.displays.BarGraph.Row(2);
                EXPECT_EQ(row.ValueText, QStringLiteral("ERROR"));
                EXPECT_EQ(row.ValueBack, StatusColoursFor(QLatin1Char('P'))->back);
                EXPECT_EQ(row.BarValue, row.BarMin);
                EXPECT_EQ(st.cycle.FailureCount[2], 0);
            }
            EXPECT_FALSE(st.comm.monitor.LogHistory().contains(QStringLiteral("PORUCHA")));
            WriteServingStation(serving.path(), {{3, 150}}, clock.Now().addSecs(1), u'M');
            Tick();
            EXPECT_EQ(st.cycle.StatusOf(2), QLatin1Char('M'));
            EXPECT_NE(st.cycle.AccumulatedValue[2], 0);
        }
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// A serving station whose stamp stands still past three of its periods (5 s, as its DIDU.CFG says)
// has stopped: from the first turn past that limit its probes pass on "P" and no value, their
// windows show nothing and their sums take nothing, until a new stamp comes. It is the server's
// failure, not the link's: no failed answer is counted.
TEST_F(ServedProbeWindow, AStoppedServerGivesNoValueUntilANewStamp) {
    constexpr double ServingPeriodSeconds = 5;
    constexpr qint64 PastTheStaleLimitMs = 20000;
    for (const ServedKind& kind : ServedKinds) {
        SCOPED_TRACE(std::string(kind.type) + " in " + kind.unit);
        SeenToPublish(st, serving.path(), clock.Now(), qint64(ServingPeriodSeconds));
        WriteServingStation(serving.path(), {{3, 150}}, clock.Now(), u'M', ServingPeriodSeconds);
        ProbeRecord& p = ServedProbe(kind);
        Tick();  // a new stamp: read
        ASSERT_EQ(st.cycle.StatusOf(2), QLatin1Char('M'));
        ASSERT_FALSE(InfoText().contains(kind.valueLines.first())) << InfoText().toStdString();
        ASSERT_NE(p.Value, 0);
        const double sums = st.cycle.AccumulatedValue[2];

        clock.AdvanceMonotonic(PastTheStaleLimitMs);
        Tick();
        EXPECT_EQ(st.cycle.StatusOf(2), QLatin1Char('P'));
        EXPECT_EQ(st.cycle.FailureCount[2], 0);
        EXPECT_EQ(st.displays.BarGraph.Row(2).ValueText, QStringLiteral("ERROR"));
        ExpectNoValue(kind, p, sums);

        WriteServingStation(serving.path(), {{3, 150}}, clock.Now(), u'M', ServingPeriodSeconds);
        Tick();
        EXPECT_EQ(st.cycle.FailureCount[2], 0);
        EXPECT_FALSE(InfoText().contains(kind.valueLines.first())) << InfoText().toStdString();
        EXPECT_GT(st.cycle.AccumulatedValue[2], sums);
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

class AerosolInfo : public ProbeInfoWindow {
protected:
    void SetUp() override {
        ProbeInfoWindow::SetUp();
        monitor = static_cast<sim::AerosolMonitor*>(line->addDevice(std::make_unique<sim::AerosolMonitor>(8)));
        line->addDevice(std::make_unique<sim::AerosolMonitor>(9, "BLY02 v 9.9"));
        line->addDevice(std::make_unique<sim::Trv3dProbe>(4));
        Probe(1, "BLY_02", 8).Configuration = QStringLiteral("BETA_A");
        Probe(2, "TRV3D", 4);
        Probe(3, "BLY_02", 9).Configuration = QStringLiteral("BETA_S");
    }
    int CodeRequests(int address) const { return int(Bodies(address).count("C")); }
    sim::AerosolMonitor* monitor = nullptr;
};

// The monitor's code is asked once per run, of the first monitor slot with ":", and the
// cycle still serves every slot once, in order.
TEST_F(AerosolInfo, DeviceCodeOnceFromTheFirstMonitor) {
    OpenInfoWindow(3);
    Tick();
    EXPECT_EQ(CodeRequests(8), 1);
    EXPECT_EQ(CodeRequests(9), 0);
    EXPECT_EQ(Bodies(4), QList<QByteArray>{"D"});
    EXPECT_EQ(InfoText(), QStringLiteral("Popis : Sonda 3\r\nIP:port :") + Connection() +
                              QStringLiteral("\r\nKód : BLY02 v 3.0\r\n"));
    EXPECT_EQ(st.devices.AerosolCaption.Text, QStringLiteral("BLY02 v 3.0"));
    EXPECT_EQ(st.devices.AerosolServiceRequest, DeviceState::AerosolNothingPending);
    CycleWithRequestsCleared();
    EXPECT_EQ(CodeRequests(8), 0);
    EXPECT_EQ(st.cycle.CurrentProbe, CycleState::SlotCount + 1);
}

// No monitor slot with a port to ask (a demonstration monitor): the window shows no code,
// not the one another probe's block read last, and the next turn asks again.
TEST_F(ProbeInfoWindow, AerosolCodeNotAskedIsNotShownAndAskedInTheNextTurn) {
    line->addDevice(std::make_unique<sim::Trv4tProbe>(5, "TRV4T v 2.1"));
    Probe(3, "TRV4T", 5);
    OpenInfoWindow(3);
    Tick();
    ASSERT_EQ(st.devices.InfoDeviceCode, "TRV4T v 2.1");

    Probe(1, "BLY_02", 8).Connection = QStringLiteral("RANDOM");
    OpenInfoWindow(1);
    Tick();
    EXPECT_EQ(InfoText(), QStringLiteral("Popis : Sonda 1\r\nIP:port :RANDOM\r\nKód : \r\n"));

    line->addDevice(std::make_unique<sim::AerosolMonitor>(8));
    Probe(2, "BLY_02", 8);
    CycleWithRequestsCleared();
    EXPECT_EQ(Bodies(8).count("C"), 1);
    EXPECT_EQ(InfoText(), QStringLiteral("Popis : Sonda 1\r\nIP:port :RANDOM\r\nKód : BLY02 v 3.0\r\n"));
    CycleWithRequestsCleared();
    EXPECT_EQ(Bodies(8).count("C"), 0);
}

TEST_F(AerosolInfo, NoCodeAfterTheInfoWindowsClose) {
    OpenInfoWindow(1);
    info::PressClose(st);
    OpenInfoWindow(1);
    Tick();
    EXPECT_EQ(CodeRequests(8), 0);
    EXPECT_EQ(InfoText(), InfoWindowModel::DesignText1);
}

}  // namespace
