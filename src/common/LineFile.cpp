#include "common/LineFile.h"
#include "common/AtomicFile.h"
#include "common/Cp1250.h"
#include <QFile>

namespace linefile {

std::optional<QStringList> Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return Lines(file.readAll());
}

BoundedRead ReadAtMost(const QString& path, qint64 largest, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return BoundedRead::Unreadable;
    bytes = file.read(largest + 1);
    if (file.error() != QFileDevice::NoError) return BoundedRead::Unreadable;
    return bytes.size() > largest ? BoundedRead::TooLarge : BoundedRead::Read;
}

QStringList Lines(const QByteArray& bytes) {
    const QString text = cp1250::Decode(bytes);
    QStringList lines;
    QString current;
    bool pending = false;  // characters after the last line break
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << current;
            current.clear();
            pending = false;
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending) lines << current;
    return lines;
}

QByteArray Join(const QStringList& lines, LastLine last) {
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += cp1250::Encode(lines[i]);
        if (i + 1 < lines.size() || last == LastLine::Terminated) out += "\r\n";
    }
    return out;
}

bool Write(const QString& path, const QStringList& lines, LastLine last, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) *error = file.errorString();
        return false;
    }
    const QByteArray bytes = Join(lines, last);
    if (file.write(bytes) != bytes.size()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

bool WriteAtomically(const QString& path, const QStringList& lines, LastLine last, QString* error) {
    return SaveAtomically(path, Join(lines, last), error);
}

}  // namespace linefile
