#pragma once
// Simulated GM devices: the TRV4T probe (model "trv4t"), the TRV3D probe ("trv3d"), both
// framed and with the general codes, and the unframed 16-channel module ZI16 ("zi16").
// Tests set the public fields; the answers follow the devices' answer layouts.
#include "sim/GenericDevice.h"

#include <QDateTime>
#include <QList>
#include <array>

namespace sim {

class Trv4tProbe : public GenericDevice {
public:
    explicit Trv4tProbe(int address, QByteArray deviceCode = "TRV4T v 2.1");

    // "N": counts in the measuring time, status byte, records stored.
    quint32 count = 1234;
    quint16 measuringTime = 60;
    quint8 status = 0;
    quint8 storedRecords = 7;
    // Limits 1..3 and the record periods (normal, alarm), read by "LRP"/"LRL"/"LRT" and
    // changed by "LWP"/"LWL"/"LWT".
    std::array<quint16, 3> limits{100, 200, 300};
    std::array<quint16, 2> periods{10, 1};
    QByteArray serialText = QByteArray("TRV4T\x01" "SN-0042", 13);  // "LRV"
    struct Record {
        quint8 flag = 1;
        quint32 measuringTime = 60;
        quint32 count = 0;
    };
    QList<Record> records;  // "Z" with record number r answers records[r - 1]
    // What "T" set; invalid until the first clock request. "T" is never answered.
    QDateTime clock;
    int clockRequests = 0;
    QByteArray lastWrite;  // the body of the last write request

private:
    void addSettings();

protected:
    QList<QByteArray> knownCodes() const override;
    SimAnswer answer(const SimRequest& request) override;
};

class Trv3dProbe : public GenericDevice {
public:
    explicit Trv3dProbe(int address, QByteArray deviceCode = "TRV3D v 3.2");

    quint16 measuringTime = 10;  // "N"
    quint32 count = 987654;
    qint64 doseRate = 1230;      // "D", sent as the two-byte decimal number
    QByteArray lText = "TRV3D L-OK";            // answer text of "L" + another payload
    // Answer texts of "L" + 0 + k, k = 0..3: type and version, serial number, inventory
    // number, calibration date.
    std::array<QByteArray, 4> infoTexts{"TRV3D v 3.2", "SN 31-0457", "INV 2207", "12.04.2025"};
    QByteArray parameterText = "P1=100;P2=5";   // answer of "R" + a payload that names no parameter
    QByteArray lastPayload;                     // payload of the last "L", "R" or "W"
    // The working parameters 2..6 as the probe keeps them: the two value bytes that
    // "W" + n + two bytes stores and "R" + n answers after the echo (dead time, calibration
    // constant, statistical error, offset as words; the signalling level as the two-byte
    // decimal number). Index 0 and 1 unused.
    std::array<quint16, 7> parameters{0, 0, 450, 550, 10, 0, 0x1064};
    QList<QByteArray> writes;  // payloads of every "W", in order
    // What the two "W" writes set: selector 6 the limit (a two-byte decimal number),
    // selector 5 the offset (a big-endian word); -1 until written.
    double limit = -1;
    qint32 offset = -1;

private:
    void addSettings();

protected:
    QList<QByteArray> knownCodes() const override;
    SimAnswer answer(const SimRequest& request) override;
};

// Unframed: "N" + its address byte -> "N", measuring time, count high, count low;
// "V" -> "V", version byte. Every ZI16 on a line takes "V".
class Zi16Module : public SimDevice {
public:
    explicit Zi16Module(int address) : SimDevice(address) { addSettings(); }

    quint8 measuringTime = 5;
    quint16 count = 51210;
    quint8 version = 3;

    int claimUnframed(QByteArrayView pending) const override;

private:
    void addSettings();

protected:
    QList<QByteArray> knownCodes() const override { return {"N", "V"}; }
    SimAnswer answer(const SimRequest& request) override;
};

}  // namespace sim
