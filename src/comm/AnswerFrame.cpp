/*
 * Finds where an answer frame starts and checks a completed frame's checksum, using the layout
 * constants of AnswerFrame.h and the byte sum of FrameChecksum.
 */
#include "comm/AnswerFrame.h"
#include "comm/RequestFrame.h"

namespace comm::answerframe {

qsizetype FindStart(QByteArrayView buffer, quint8 destination, quint8 source) {
    const char start[3] = {'@', char(destination), char(source)};
    return buffer.indexOf(QByteArrayView(start, 3));
}

bool ChecksumMatches(QByteArrayView answer) {
    if (answer.size() < HeaderSize) return false;
    const int len = quint8(answer[3]);
    if (answer.size() < len + Overhead) return false;
    // For LEN 2 the sum covers offsets 1..5 and is compared with the last byte, which is offset 6
    // of a 7-byte frame.
    return FrameChecksum(answer.sliced(1, len + 3)) == quint8(answer.back());
}

}  // namespace comm::answerframe
