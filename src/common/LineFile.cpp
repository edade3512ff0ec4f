#include "common/LineFile.h"
#include <algorithm>
#include "common/AtomicFile.h"
#include "common/Cp1250.h"
#include "common/SystemErrorText.h"
#include "common/UntrustedFile.h"
#include "common/WorkProgress.h"
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace linefile {

std::optional<QByteArray> ReadWhole(const QString& path, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    const auto failed = [error](const QString& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    const QString notAFile = QStringLiteral("není obyčejný soubor");
    // A device is not even opened (its opening alone may do something: a line's signals).
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) return failed(systemerror::Errno(errno));
    if (!S_ISREG(status.st_mode)) return failed(notAFile);
    // Opened without waiting, and looked at again: a pipe put there meanwhile returns at once.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed(systemerror::Errno(errno));
    QFile file;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(notAFile);
    }
    return file.readAll();
}

std::optional<QStringList> Read(const QString& path) {
    const std::optional<QByteArray> bytes = ReadWhole(path);
    if (!bytes) return std::nullopt;
    return Lines(*bytes);
}

BoundedRead ReadAtMost(const QString& path, qint64 largest, QByteArray& bytes, WorkProgress* progress,
                       qint64* modifiedMs) {
    bytes.clear();
    untrusted::UntrustedFile file;
    QString why;
    if (file.Open(path, &why) != untrusted::UntrustedFile::Opened::Yes) return BoundedRead::Unreadable;
    if (modifiedMs) *modifiedMs = file.ModifiedMs();
    // Read piece by piece, never asking for the whole bound at once: a bound of hundreds of
    // MiB would else be allocated for every file, however small. The file gets the room it
    // told its size for at once; past that size only a small piece is asked for, which finds
    // the end, or what a writer added since.
    constexpr qint64 Piece = qint64(1) << 20;
    constexpr qint64 PastTheSize = 4096;
    bytes.reserve(qsizetype(std::min(file.Size(), largest) + 1));
    for (qint64 room; (room = largest + 1 - bytes.size()) > 0;) {
        const qint64 told = file.Size() - bytes.size();
        bool failed = false;
        const QByteArray piece =
            file.Read(bytes.size(), int(std::min({Piece, room, told > 0 ? told : PastTheSize})), &failed);
        if (failed) {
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
    return SaveAtomically(path, Join(lines, last), error);
}

}  // namespace linefile
