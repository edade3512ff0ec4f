#pragma once
#include "common/Cp1250.h"
#include <QByteArray>
#include <QString>

namespace cp1250text {

// A text as the station's code page 1250 bytes, for answers and result lines with Czech letters.
inline QByteArray Cp(const char* utf8) { return cp1250::Encode(QString::fromUtf8(utf8)); }

}  // namespace cp1250text
