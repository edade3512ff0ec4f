#pragma once
// A station whose main tick runs the real cycle against simulated probes on a loopback UDP
// line, with the information window opened for one probe the way the operator opens it.
#include "cycle/DataCycle.h"
#include "displays/InfoWindow.h"
#include "shell/MainTick.h"
#include "shell/Station.h"
#include "sim/SimServer.h"
#include "support/ByteList.h"
#include "support/QStringPrinter.h"
#include "support/PacedClock.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace infotest {

class InfoWindowStation : public ::testing::Test {
protected:
    void SetUp() override {
        line = server.addUdpLine(QStringLiteral("127.0.0.2"));
        ASSERT_NE(line, nullptr);
        st.comm.LocalAddress = QStringLiteral("127.0.0.1");
        st.comm.LocalPort = 0;
        st.comm.AnswerTimeout = 300;
        st.cycle.DataPeriod = 1;
    }
    QString Connection() const { return QStringLiteral("127.0.0.2:%1").arg(line->port()); }
    ProbeRecord& Probe(int slot, const char* type, int address, const char* unit = "uSv/h") {
        ProbeRecord& p = st.probes[slot];
        p.Type = QString::fromLatin1(type);
        p.Address = std::int16_t(address);
        p.Connection = Connection();
        p.Active = true;
        p.Name = QStringLiteral("Sonda %1").arg(slot);
        p.Unit = QString::fromLatin1(unit);
        p.DeviceCode = QStringLiteral("?");
        p.RangeMin = 0;
        p.RangeMax = 100000;
        p.Alarm1 = 500;
        p.Alarm2 = 2500.5f;
        p.Alarm3 = 7000;
        p.NormalPeriod = 3600;  // no archive record rewrites the reading the window shows
        p.AlarmPeriod = 3600;
        st.probes.ProbeSlotCount = std::max<int>(st.probes.ProbeSlotCount, slot);
        return p;
    }
    // "Servisní okno" over the probe's row.
    void OpenInfoWindow(int slot) {
        st.displays.SelectedProbe = slot;
        info::OpenInfoWindow(st, info::Command::ServiceWindow);
    }
    // One second of the main timer: with DataPeriod 1 every tick runs a whole cycle.
    void Tick() {
        clock.Set(clock.Now().addSecs(1));
        tick.Tick();
    }
    void CycleWithRequestsCleared() {
        server.clearRequests();
        Tick();
    }
    QList<QByteArray> Bodies(int address) const {
        QList<QByteArray> bodies;
        for (const sim::SimRequest& r : server.requests())
            if (r.address == address) bodies << r.body;
        return bodies;
    }
    QList<sim::SimRequest> RequestsTo(int address) const {
        QList<sim::SimRequest> list;
        for (const sim::SimRequest& r : server.requests())
            if (r.address == address) list << r;
        return list;
    }
    QString InfoText() const { return st.displays.Info.Text1; }

    sim::SimServer server;
    sim::SimUdpLine* line = nullptr;
    QTemporaryDir dir;
    // The test sets the wall clock; the monotonic time runs, so time-outs end.
    ManualClock clock{QDateTime(QDate(2026, 3, 5), QTime(14, 37, 50))};
    PacedClock clockRuns{clock, PacedClock::TurnMs, PacedClock::TurnMs, PacedClock::Wall::StandsStill};
    ScriptedPrompt prompt;
    Station st{dir.path(), clock, prompt};
    MainTick tick{st, [this](int first) { RunDataCycle(st, first); }, [] {}};
};

using testbytes::Bytes;

}  // namespace infotest
