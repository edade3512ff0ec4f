/*
 * Turns a logger file's bytes into records: the count from the first two bytes, then whole 78-byte
 * records after the 4-byte header, all read little-endian.
 */
#include "archive/QN2000File.h"
#include <QtEndian>
#include <cstring>

namespace {
std::int16_t Int16At(const char* p) { return qFromLittleEndian<qint16>(p); }
// Copies the four bytes' bit pattern into a float, so the value is read as stored without an
// aliasing cast.
float FloatAt(const char* p) {
    const quint32 bits = qFromLittleEndian<quint32>(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
}  // namespace

float QN2000Record::ChannelValue(int channel) const {
    // Channel numbers start at 1, so channel 1 is at index 0.
    return channel >= 1 && channel <= 16 ? Channel[std::size_t(channel - 1)] : 0.0f;
}

QN2000File DecodeQN2000File(QByteArrayView bytes) {
    QN2000File file;
    if (bytes.size() < 2) return file;
    file.Count = Int16At(bytes.data());
    if (file.Count <= 0) return file;
    // Counts the whole records past the header: 160 bytes give (160 - 4) / 78 = 2, and fewer than
    // 4 bytes give none.
    const qsizetype available =
        bytes.size() < QN2000File::HeaderSize ? 0 : (bytes.size() - QN2000File::HeaderSize) / QN2000File::RecordSize;
    const qsizetype n = std::min<qsizetype>(file.Count, available);
    file.Records.reserve(std::size_t(n));
    for (qsizetype r = 0; r < n; ++r) {
        const char* p = bytes.data() + QN2000File::HeaderSize + r * QN2000File::RecordSize;
        QN2000Record rec;
        rec.Reserved = Int16At(p);
        rec.Day = Int16At(p + 2);
        rec.Month = Int16At(p + 4);
        rec.Hour = Int16At(p + 6);
        rec.Minute = Int16At(p + 8);
        rec.Second = Int16At(p + 10);
        rec.MeasuringTime3 = Int16At(p + 12);
        for (int k = 0; k < 16; ++k) rec.Channel[std::size_t(k)] = FloatAt(p + 14 + 4 * k);
        file.Records.push_back(rec);
    }
    return file;
}
