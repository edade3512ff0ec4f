#pragma once
#include <QByteArray>
#include <QString>

// The station's text files and device texts are in Windows code page 1250.
namespace cp1250 {
// One byte per character; a character outside the code page (an emoji, a lone surrogate)
// becomes one "?".
QByteArray Encode(QStringView text);
QString Decode(QByteArrayView bytes);
}
