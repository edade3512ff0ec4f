#pragma once
#include <QByteArray>
#include <QByteArrayView>

namespace comm {

// An answer frame: "@", destination (the station, 0), source (the device), LEN, body,
// checksum. The smallest frame (LEN 0) is 5 bytes.
namespace answerframe {
inline constexpr int StartSize = 3;  // "@", destination, source
inline constexpr int HeaderSize = 4;
inline constexpr int Overhead = 5;
// The largest frame (LEN 255). No device answers with more, framed or not.
inline constexpr int LargestSize = 255 + Overhead;

// Offset of the first "@", destination, source in the buffer, or -1.
qsizetype FindStart(QByteArrayView buffer, quint8 destination, quint8 source);

// The checksum test of a completed answer: the byte sum of offsets 1..LEN+3 against the last
// byte of the text (so bytes behind the frame make it fail). False for a text too short to
// hold its own LEN.
bool ChecksumMatches(QByteArrayView answer);
}  // namespace answerframe

}  // namespace comm
