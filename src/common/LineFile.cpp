#include "common/LineFile.h"
#include <algorithm>
#include "common/AtomicFile.h"
#include "common/Cp1250.h"
#include "common/WorkProgress.h"
#include <QFile>

namespace linefile {

std::optional<QStringList> Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return Lines(file.readAll());
}

BoundedRead ReadAtMost(const QString& path, qint64 largest, QByteArray& bytes, WorkProgress* progress) {
    QFile file(path);
    bytes.clear();
    if (!file.open(QIODevice::ReadOnly)) return BoundedRead::Unreadable;
    // Read piece by piece, never asking for the whole bound at once: a bound of hundreds of
    // MiB would else be allocated for every file, however small. A file that tells its size
    // gets its room at once; a pipe or device (size 0) grows as it delivers.
    constexpr qint64 Piece = qint64(1) << 20;
    bytes.reserve(qsizetype(std::min(file.size(), largest) + 1));
    for (qint64 room; (room = largest + 1 - bytes.size()) > 0;) {
        const QByteArray piece = file.read(std::min(Piece, room));
        if (file.error() != QFileDevice::NoError) {
            bytes.clear();
            return BoundedRead::Unreadable;
        }
        if (piece.isEmpty()) break;
        if (progress) progress->Moved(quint64(piece.size()));
        bytes += piece;
    }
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
