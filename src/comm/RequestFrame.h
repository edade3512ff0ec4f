#pragma once
#include <QByteArray>
#include <QByteArrayView>

namespace comm {

// Byte sum modulo 256; the empty text gives 0.
quint8 FrameChecksum(QByteArrayView bytes);

// "@", destination, source 0, LEN, body, checksum of destination..body. A destination
// outside 0..255 or a body longer than 255 bytes cannot be framed: TransactionFault.
QByteArray BuildRequestFrame(int destination, QByteArrayView body);

}  // namespace comm
