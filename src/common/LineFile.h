#pragma once
#include <QString>
#include <QStringList>
#include <optional>

class WorkProgress;

// Text files of the station: code page 1250, lines ended by CR LF.
namespace linefile {

enum class LastLine { Terminated, Bare };  // whether the last line carries its CR LF

// The bytes of a file of the station's own. Only a regular file is read (a link to one is
// followed), and nothing at the name holds the station: a named pipe there would hold the
// opening until somebody writes into it, a device would never end. Anything else there is
// unreadable, nullopt and why into `error`; its writer then replaces it (Write).
std::optional<QByteArray> ReadWhole(const QString& path, QString* error = nullptr);

// Reads all lines; CR LF, a lone LF or a lone CR end a line. A missing or unreadable
// file gives nullopt (callers treat it as empty). A final empty line after the last
// line break is not returned.
std::optional<QStringList> Read(const QString& path);
// The lines of bytes already read, by the same rules.
QStringList Lines(const QByteArray& bytes);

// Files of other stations and files a user picks are outside input: a file longer than its
// kind is ever written is refused after reading one byte past the bound, never read whole,
// so that a wrong file under the name cannot hold the station; only a regular file is read,
// opened without waiting (UntrustedFile.h): anything else there (a pipe, a device, a socket)
// is Unreadable at once. `progress`, when given, is told of every piece read, for whoever
// waits on a slow folder; `modifiedMs`, when given, gets the time the file was last written
// (UntrustedFile::ModifiedMs) of a file opened.
enum class BoundedRead { Read, Unreadable, TooLarge };
BoundedRead ReadAtMost(const QString& path, qint64 largest, QByteArray& bytes, WorkProgress* progress = nullptr,
                       qint64* modifiedMs = nullptr);

// Writes the lines in code page 1250 with CR LF; error (when given) gets the reason. The file
// is replaced in one step by its own name (AtomicFile.h): a reader on another station never
// sees half a file, and a link, a pipe or a device at the name is replaced, never written
// through.
bool Write(const QString& path, const QStringList& lines, LastLine last = LastLine::Terminated,
           QString* error = nullptr);

QByteArray Join(const QStringList& lines, LastLine last);
}  // namespace linefile
