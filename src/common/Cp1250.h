#pragma once
#include <QByteArray>
#include <QString>

// The station's text files and device texts are in Windows code page 1250.
namespace cp1250 {
QByteArray Encode(QStringView text);     // characters outside the code page become '?'
QString Decode(QByteArrayView bytes);
}
