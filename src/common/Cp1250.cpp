#include "common/Cp1250.h"
#include <QStringDecoder>
#include <QStringEncoder>

namespace cp1250 {

QByteArray Encode(QStringView text) {
    QStringEncoder encoder("windows-1250", QStringConverter::Flag::Default);
    QByteArray out = encoder.encode(text);
    return out;
}

QString Decode(QByteArrayView bytes) {
    QStringDecoder decoder("windows-1250");
    return decoder.decode(bytes);
}

}  // namespace cp1250
