#pragma once
#include "comm/StationAddressFile.h"
#include "comm/TransactionState.h"
#include "shell/Station.h"
#include "support/TempStation.h"
#include "sim/SimServer.h"
#include <QCoreApplication>
#include <memory>

// A station on a temporary folder that talks only over loopback: its own address is
// 127.0.0.1 with a free port, and its waits run on the real monotonic clock.
struct CommStation {
    CommStation() {
        temp.WriteFile("IP_adresa_S.ini", "127.0.0.1\r\n0\r\n");
        station = std::make_unique<Station>(temp.dir.path(), clock, temp.prompt);
        stationaddress::LoadOrCreate(*station);
        station->comm.AnswerTimeout = 300.0f;
    }
    TransactionState& comm() { return station->comm; }
    QString Folder() const { return temp.dir.path(); }

    TempStation temp;
    SystemClock clock;
    std::unique_ptr<Station> station;
};

// The station keeps a device's UDP port in a 16-bit signed field, so a simulated device
// must listen below 32768: the ports are tried from a range keyed by the process id.
inline sim::SimUdpLine* AddLowPortUdpLine(sim::SimServer& server, const QString& address) {
    const int base = 20000 + int(QCoreApplication::applicationPid() % 1000) * 12;
    for (int i = 0; i < 2000; ++i) {
        const quint16 port = quint16(base + (i * 7) % 12000);
        if (auto* line = server.addUdpLine(address, port)) return line;
    }
    return nullptr;
}
