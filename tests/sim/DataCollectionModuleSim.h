#pragma once
// A simulated VASK data-collection module (model "vask"): 16 channels, a clock in BCD and a
// record memory that "Z" reads and "R" clears.
#include "sim/GenericDevice.h"

#include <QDateTime>
#include <QList>
#include <array>
#include <optional>
#include <utility>

namespace sim {

class DataCollectionModule : public GenericDevice {
public:
    explicit DataCollectionModule(int address, QByteArray deviceCode = "VASK v 2.0");

    struct Channel {
        quint8 type = 1;
        qint64 limit = 1000;   // sent as the two-byte decimal number
        qint64 value = 1230;
        quint8 interfaceAddress = 0;
        quint8 interfaceChannel = '1';
    };
    std::array<Channel, 17> channels{};  // 1..16
    quint16 activeFlags = 0x8001;        // bit k - 1 = channel k ("A", "S" word 1)
    quint16 secondWord = 0;              // "S" word 2
    quint16 failedFlags = 0;             // "S" word 3
    QDateTime clock = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));  // "T", set by "K"

    struct Record {
        QDateTime time;
        // Day and month answered in place of those of `time`: a date no calendar has
        // (30 February, month 13), as a module with a garbled clock stores it.
        std::optional<std::pair<int, int>> impossibleDate;
        quint16 units = 20;               // measuring time in 3 s units
        std::array<float, 17> values{};   // per channel 1..16
    };
    QList<Record> records;
    int clearRequests = 0;       // "R" requests served
    QByteArray lastParameters;   // body of the last "A", "K", "L", "X", "M" or "Y"

private:
    void addSettings();

protected:
    QList<QByteArray> knownCodes() const override;
    SimAnswer answer(const SimRequest& request) override;
};

}  // namespace sim
