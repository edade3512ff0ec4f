#include "common/Cp1250.h"
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

namespace cp1250 {

namespace {

// The 16-bit units of the character that starts at `i`: two for a surrogate pair.
qsizetype CharacterLength(QStringView text, qsizetype i) {
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

// The byte of one character; nothing when the code page has none for it.
std::optional<char> EncodeCharacter(QStringView character) {
    QStringEncoder encoder("windows-1250", QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(character);
    if (encoder.hasError() || bytes.size() != 1) return std::nullopt;
    return bytes[0];
}

// Character by character: the converter's own stand-in for a character it cannot map is
// the control byte SUB, and a text that holds one must still give one byte per character.
QByteArray EncodeEachCharacter(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = CharacterLength(text, i);
        out += EncodeCharacter(text.mid(i, length)).value_or('?');
        i += length;
    }
    return out;
}

}  // namespace

QByteArray Encode(QStringView text) {
    QStringEncoder encoder("windows-1250", QStringConverter::Flag::Stateless);
    QByteArray out = encoder.encode(text);
    if (encoder.hasError()) return EncodeEachCharacter(text);
    return out;
}

QString Unencodable(QStringView text) {
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = CharacterLength(text, i);
        const QStringView character = text.mid(i, length);
        if (!EncodeCharacter(character) && !out.contains(character)) out += character;
        i += length;
    }
    return out;
}

QString Decode(QByteArrayView bytes) {
    QStringDecoder decoder("windows-1250");
    return decoder.decode(bytes);
}

}  // namespace cp1250
