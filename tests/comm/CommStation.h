#pragma once
#include "comm/StationAddressFile.h"
#include "comm/TransactionState.h"
#include "shell/Station.h"
#include "support/PacedClock.h"
#include "support/TempStation.h"
#include "sim/SimServer.h"
#include <QCoreApplication>
#include <memory>

// A station on a temporary folder that talks only over loopback: its own address is
// 127.0.0.1 with a free port, and its waits run on a hand-set clock that the test's events run
// on by turns (PacedClock) unless the test gives it a clock of its own.
struct CommStation {
    CommStation() : CommStation(nullptr) {}
    explicit CommStation(Clock* ownClock) {
        temp.WriteFile("IP_adresa_S.ini", "127.0.0.1\r\n0\r\n");
        station = std::make_unique<Station>(temp.dir.path(), ownClock ? *ownClock : clock, temp.prompt);
        stationaddress::LoadOrCreate(*station);
        station->comm.AnswerTimeout = 300.0f;
    }
    TransactionState& comm() { return station->comm; }
    QString Folder() const { return temp.dir.path(); }

    TempStation temp;
    ManualClock clock{QDateTime::currentDateTime()};
    PacedClock clockRuns{clock, PacedClock::TurnMs, PacedClock::TurnMs};
    std::unique_ptr<Station> station;
};

// A clock's monotonic time for the simulator (SimLine::setTime): a simulated device's late
// answer on the station's clock is late by the station's own measure.
inline sim::SimTime MonotonicOf(const Clock& clock) {
    return [&clock] { return clock.MonotonicMs(); };
}

