#pragma once
#include <QByteArray>
#include <QString>

// The station's text files and device texts are in Windows code page 1250.
namespace cp1250 {
// One byte per character; a character outside the code page (an emoji, a lone surrogate)
// becomes one "?".
QByteArray Encode(QStringView text);
// The characters of text that the code page has no byte for, each once, in order of first
// appearance; "" when the whole text can be written.
QString Unencodable(QStringView text);
QString Decode(QByteArrayView bytes);
}
