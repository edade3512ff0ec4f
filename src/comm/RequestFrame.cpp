/*
 * Builds the byte frame of a device request and its byte-sum checksum; a destination or body that
 * does not fit one byte fails the transaction.
 */
#include "comm/RequestFrame.h"
#include "comm/Exchange.h"
#include "common/CzechCount.h"

namespace comm {

quint8 FrameChecksum(QByteArrayView bytes) {
    unsigned sum = 0;
    for (char c : bytes) sum = (sum + quint8(c)) & 0xFF;
    return quint8(sum);
}

QByteArray BuildRequestFrame(int destination, QByteArrayView body) {
    if (destination < 0 || destination > 255)
        Exchange::Fail(QStringLiteral("cílová adresa %1 není bajt").arg(destination));
    if (body.size() > 255)
        Exchange::Fail(QStringLiteral("data o %1 se nevejdou do LEN").arg(czech::Counted(body.size(), czech::BytesLocative)));
    QByteArray frame;
    frame.reserve(body.size() + 5);
    frame += '@';
    frame += char(destination);
    frame += char(0);
    frame += char(body.size());
    frame += body;
    // The checksum skips the leading "@": destination 5 with an empty body gives 5 + 0 + 0 = 5, so
    // the frame is "@", 5, 0, 0, 5.
    frame += char(FrameChecksum(QByteArrayView(frame).sliced(1)));
    return frame;
}

}  // namespace comm
