#pragma once
// A station with a flow transducer ("GELMA", address 15) and a module input ("QN_OJ1", 9)
// on a loopback UDP line and an air sampler ("TEZA_10", 14) on a serial line behind "COM4",
// each in its probe slot. The stack's curve makes 100 Pa read 5 m/s plus half of
// StackCoefA, through a pipe of 50 x 40 cm2.
#include "comm/FamilyHarness.h"
#include "sim/FlowTransducerSim.h"
#include "sim/ModuleInterfaceSim.h"
#include "sim/SamplerSim.h"

namespace flowsamplerinputtest {

constexpr int kComPort = 4;
constexpr int kGelmaSlot = 3, kTezaSlot = 5, kInputSlot = 7;
constexpr int kGelmaAddress = 15, kTezaAddress = 14, kInputAddress = 9;

struct FlowSamplerInputStation {
    // Returns false (with the simulator's reason) when the serial line cannot be made.
    bool Open(double stackCoefA = 0) {
        pty = s.server.addPtyLine(s.temp.dir.path(), kComPort);
        if (!pty) return false;
        gelma = Add<sim::GelmaTransducer>(s.line, kGelmaAddress);
        input = Add<sim::ModuleInput>(s.line, kInputAddress);
        teza = Add<sim::TezaSampler>(pty, kTezaAddress);
        StationSettings& k = s.station->settings;
        k.StackCoefA = stackCoefA;
        k.StackCoefB = 100;
        k.StackCoefC = 10;
        k.StackCoefD = 1;
        k.StackPipeA = 50;
        k.StackPipeB = 40;
        Probe(kGelmaSlot, "GELMA", kGelmaAddress, Udp());
        Probe(kTezaSlot, "TEZA_10", kTezaAddress, QStringLiteral("RS485:%1").arg(kComPort));
        Probe(kInputSlot, "QN_OJ1", kInputAddress, Udp());
        return true;
    }

    template <class Device>
    Device* Add(sim::SimLine* line, int address) {
        return static_cast<Device*>(line->addDevice(std::make_unique<Device>(address)));
    }
    void Probe(int slot, const char* type, int address, const QString& connection) {
        ProbeRecord& p = s.station->probes[slot];
        p.Type = QString::fromLatin1(type);
        p.Address = qint16(address);
        p.Connection = connection;
    }
    QString Udp() const { return QStringLiteral("127.0.0.2:%1").arg(s.line->port()); }

    // The codes of the requests in the order they arrived.
    QList<QByteArray> Codes() const {
        QList<QByteArray> codes;
        for (const sim::SimRequest& r : s.server.requests()) codes << r.code;
        return codes;
    }

    familytest::FamilyStation s;
    sim::SimPtyLine* pty = nullptr;
    sim::GelmaTransducer* gelma = nullptr;
    sim::ModuleInput* input = nullptr;
    sim::TezaSampler* teza = nullptr;
};

}  // namespace flowsamplerinputtest
