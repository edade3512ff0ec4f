#pragma once
#include "sim/SimFrame.h"
#include <QByteArray>

namespace simframes {

// The station's request to the device at `address` and that device's answer, framed by the
// simulator's own codec (the station is bus address 0).
inline QByteArray Request(int address, const QByteArray& body) { return sim::EncodeFrame(address, 0, body); }
inline QByteArray Answer(int address, const QByteArray& body) { return sim::EncodeFrame(0, address, body); }

}  // namespace simframes
