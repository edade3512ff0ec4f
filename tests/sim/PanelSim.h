#pragma once
// Simulated display panels, framed, with the general codes:
//   - the HUR16 panel (model "hur16"): its clock ("Hn" sets, "H" reads), its stored records
//     ("z" counts, "Z" + record number reads one, "Z" 0 0 clears), the configuration of its
//     16 channels ("SW" writes one, "SR" reads one) and master mode ("x");
//   - the data panel (model "datapanel"): it only listens to the feeds the station sends
//     after every cycle, the line telegrams ("H", line, type, limit, value) and the probe
//     states ("D" + one character per line), and never answers.
// Any frame a HUR16 panel does not know (a feed, too) is taken in silence.
#include "sim/GenericDevice.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <array>

namespace sim {

class Hur16Panel : public GenericDevice {
public:
    explicit Hur16Panel(int address, QByteArray deviceCode = "HUR16 v 1.3");

    QDateTime clock = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 0));  // "Hn" sets it
    quint8 clockSeconds = 60;  // the sixth byte of the clock answer ("Cas_k")
    int clockSets = 0;
    bool masterMode = false;

    struct Record {
        QDateTime time;
        quint8 minutes = 10;
        std::array<quint16, 16> words{};  // channel values as two-byte decimal numbers
    };
    QList<Record> records;   // "Z" r answers records[r - 1]
    QList<int> recordsAsked;  // record numbers of every "Z", in order
    int clears = 0;

    // Channel configuration records (25 bytes: channel, address, sub-address, type, ...)
    // and the data period byte of the last "SW" of each channel.
    std::array<QByteArray, 16> channelConfig;
    std::array<quint8, 16> channelPeriod{};
    QList<QByteArray> feeds;  // bodies of frames taken in silence

protected:
    QList<QByteArray> knownCodes() const override;
    SimAnswer answer(const SimRequest& request) override;
};

class DataPanel : public SimDevice {
public:
    explicit DataPanel(int address) : SimDevice(address) {}

    struct Line {
        quint8 type = 0;
        QByteArray limit;  // two-byte decimal numbers as received
        QByteArray value;
    };
    QMap<int, Line> lines;  // by line number
    QByteArray states;      // the last probe-state text
    int feeds = 0;

protected:
    SimAnswer answer(const SimRequest& request) override;
};

}  // namespace sim
