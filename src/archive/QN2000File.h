#pragma once
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <vector>

// A data logger's monthly archive file: a 16-bit record count, two unread bytes, then
// 78-byte records (little-endian): reserved, day, month, hour, minute, second, measuring
// time in units of 3 s (all 16-bit signed), then 16 channel values (32-bit floats).
struct QN2000Record {
    std::int16_t Reserved = 0;
    std::int16_t Day = 0;
    std::int16_t Month = 0;
    std::int16_t Hour = 0;
    std::int16_t Minute = 0;
    std::int16_t Second = 0;
    std::int16_t MeasuringTime3 = 0;
    std::array<float, 16> Channel{};

    // Channel 1 to 16; 0 for any other number.
    float ChannelValue(int channel) const;
};

struct QN2000File {
    static constexpr int HeaderSize = 4;
    static constexpr int RecordSize = 78;

    int Count = 0;  // as the file says; 0 or less: no records
    std::vector<QN2000Record> Records;  // the whole records present, at most Count
    bool Short() const { return int(Records.size()) < Count; }
};

// Never reads past the bytes given; a file too short for its count yields the whole
// records it has.
QN2000File DecodeQN2000File(QByteArrayView bytes);
