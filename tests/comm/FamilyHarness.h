#pragma once
// A station on loopback and a simulated UDP line with one scripted device, for the tables of
// cases of the device families: each case scripts the device's answer body, runs one
// transaction and looks at the request as sent, Answer and the reply variables.
#include "comm/CommStation.h"
#include "comm/ProbeTransaction.h"
#include "comm/StationAddressFile.h"
#include "comm/TransactionState.h"
#include "shell/Station.h"
#include "sim/ScriptedDevice.h"
#include "sim/SimFrame.h"
#include "sim/SimServer.h"
#include "support/TempStation.h"
#include "support/PacedClock.h"
#include "support/ByteList.h"
#include "support/Cp1250Text.h"
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>

namespace familytest {

struct Result {
    QByteArray command;  // the request as sent
    QByteArray answer;
    TransactionEnd end = TransactionEnd::Failed;
};

using cp1250text::Cp;
using testbytes::Bytes;

// Every byte's decimal code followed by one blank ("64 0 5 "), as the dumps in Answer are.
inline QByteArray Dump(const QByteArray& bytes) {
    QByteArray out;
    for (char c : bytes) out += QByteArray::number(quint8(c)) + ' ';
    return out;
}

// The frame a device at `address` answers with, built by the simulator's own codec.
inline QByteArray AnswerFrame(int address, const QByteArray& body) {
    return sim::EncodeFrame(0, quint8(address), body);
}

struct FamilyStation {
    static constexpr int kAddress = 5;

    FamilyStation() {
        temp.WriteFile("IP_adresa_S.ini", "127.0.0.1\r\n0\r\n");
        station = std::make_unique<Station>(temp.dir.path(), clock, temp.prompt);
        stationaddress::LoadOrCreate(*station);
        station->comm.AnswerTimeout = 300.0f;
        line = server.addUdpLine(QStringLiteral("127.0.0.2"));
        device = static_cast<sim::ScriptedDevice*>(
            line->addDevice(std::make_unique<sim::ScriptedDevice>(kAddress)));
    }

    TransactionState& comm() { return station->comm; }
    ArchiveState& archive() { return station->archive; }
    template <class T>
    T& replies() { return station->comm.Replies<T>(); }

    // One transaction over the UDP line, the way the cycle calls: Answer is AnswerBuffer
    // unless the case passes a parameter in an own variable.
    Result Run(const QByteArray& code, const QByteArray& parameter = {}, int address = kAddress) {
        Result r{code, parameter};
        QString folder;
        r.end = ProbeTransaction(*station, r.command, r.answer, qint16(address), QStringLiteral("test"),
                                 int(line->port()), QStringLiteral("127.0.0.2"), folder);
        return r;
    }

    // The request is built only (nothing is sent over "RANDOM").
    Result Build(const QByteArray& code, const QByteArray& parameter = {}, int address = kAddress) {
        Result r{code, parameter};
        QString folder;
        r.end = ProbeTransaction(*station, r.command, r.answer, qint16(address), QStringLiteral("test"),
                                 100, QStringLiteral("RANDOM"), folder);
        return r;
    }

    // The device answers requests whose body begins with `requestBody` with `answerBody`.
    void Answer(const QByteArray& requestBody, const QByteArray& answerBody) {
        device->script(requestBody, {sim::SimAnswer::body(answerBody)});
    }
    void AnswerRaw(const QByteArray& requestBody, const QByteArray& bytes) {
        device->script(requestBody, {sim::SimAnswer::raw(bytes)});
    }

    TempStation temp;
    // The wall clock is set by the test (request bytes that carry the PC's clock); the
    // monotonic time runs, so the transaction's waits end, and a busy machine does not run it on.
    ManualClock clock{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))};
    PacedClock clockRuns{clock, PacedClock::TurnMs, PacedClock::TurnMs, PacedClock::Wall::StandsStill};
    std::unique_ptr<Station> station;
    sim::SimServer server{MonotonicOf(clock)};
    sim::SimUdpLine* line = nullptr;
    sim::ScriptedDevice* device = nullptr;
};

}  // namespace familytest
