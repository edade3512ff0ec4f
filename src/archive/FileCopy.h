#pragma once
#include "archive/CopyPiece.h"
#include "archive/MemorySnapshot.h"
#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The two halves of a copy into the shared folder: the source read (straight from its file, or
// into a snapshot in memory), and the bytes written over the destination in one step. Whoever
// queues and schedules the copies (ShareCopier) runs them; nothing here knows of a queue.
namespace filecopy {

// Told after each piece of a copy reached the destination, and once more just before the copy
// replaces it: the copy moved. false stops the copy there (its bytes are no longer wanted: the
// source changed meanwhile, or the destination is no longer the share), and nothing is left.
// It carries the piece size of whoever serves the share (CopyPiece), which the copy writes by
// and adapts to what the share takes; without one the copy starts from the smallest piece.
class ChunkWritten {
public:
    ChunkWritten() = default;
    explicit ChunkWritten(std::function<bool()> told, CopyPiece* piece = nullptr)
        : told_(std::move(told)), piece_(piece) {}
    bool operator()() const { return !told_ || told_(); }
    CopyPiece* Piece() const { return piece_; }

private:
    std::function<bool()> told_;
    CopyPiece* piece_ = nullptr;
};

// An empty snapshot, and the reason, when the source could not be read.
MemorySnapshot Snapshot(const QString& source, QString* error);
// The source opened for reading, found in any letter case; null and the reason when it is not
// there or cannot be opened.
std::unique_ptr<QFile> OpenSource(const QString& source, QString* error);
// Writes the bytes (a descriptor read from its start) under a name created for this copy
// alone beside the destination ("<name>.zolt-" and six letters; never through a link, never
// into anything standing there), a piece at a time (CopyPiece), then renames it over the
// destination. On a file system whose writes go to another machine each piece is flushed
// there before it is told, so that a client that keeps written bytes in memory (NFS, CIFS)
// moves them as the copy goes and the flush that ends the copy holds little. When the bytes
// are a database, any journal standing beside the destination is removed before the rename
// (HotJournal.h); nothing else is looked for there. Names of the scratch pattern left for the
// same file by a copy cut off are removed first. Both copy in the kernel where they can. false
// with the reason when it failed or `written` stopped it; nothing is left then.
bool WriteReplacing(int from, const QString& destination, const ChunkWritten& written, QString* error);
// Removes, as names, what copies of the destination cut off by an end left beside it.
void RemoveScratchNamesOf(const QString& destination);
// The name of the shared file whose copy wrote under `entry` (a name WriteReplacing makes);
// nullopt when the entry is no such name.
std::optional<QString> ScratchOwner(const QString& entry);

// What tells two copies of a database apart without reading them whole: the size, and SQLite's
// file change counter (header bytes 24 to 27, raised by every transaction that changes the
// file); a file too short to have one is marked by all its bytes. Times are no mark: a copy
// finished after a later record carries the later time.
struct ContentMark {
    qint64 size = -1;
    QByteArray counter;
    bool operator==(const ContentMark&) const = default;
};
// The mark of a regular file (never read through a link or from a pipe); nullopt when there is
// none or it cannot be read.
std::optional<ContentMark> MarkOf(const QString& path);

// Both names are one file that exists (a copy of it onto itself would destroy it).
bool SameFile(const QString& source, const QString& destination);
// Blanks removed at both ends: spaces only, a tab stays.
QString TrimBlanks(const QString& text);

}  // namespace filecopy
