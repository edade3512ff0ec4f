#pragma once
#include "archive/CopyPiece.h"
#include "archive/FileCopy.h"
#include "common/WorkProgress.h"
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// One lock per file for whoever writes a database and whoever copies one into a share, the
// copies themselves under those locks, and the removal of the scratch names copies cut off
// left. Kept alive by the lanes' threads that use it (ShareLane), so that a thread left hanging
// in a share at the end touches nothing that is gone.
class ShareFileLocks {
public:
    // Puts the bytes (a descriptor read from its start) into the shared folder under a name,
    // telling `written` after each piece written and before they replace it
    // (filecopy::WriteReplacing); false and the reason when it did not. Tests stand a share
    // that hangs in for a network one with it.
    using Writer = std::function<bool(int from, const QString& destination, const filecopy::ChunkWritten& written,
                                      QString* error)>;

    // One file's lock, and what its copies learn of the records written into it.
    struct Gate {
        std::mutex lock;
        std::atomic<std::uint64_t> writes{0};  // writers that took the lock; raised under it
        // A copy straight from the file was overtaken by a record: its copies go through a
        // snapshot from then on, or a share slower than the records would never get one.
        std::atomic<bool> overtaken{false};
    };

    // What a copy tells as it goes, whether it is still wanted, and the piece size of the
    // share it goes into.
    struct Going {
        WorkProgress& progress;
        const std::atomic<bool>& cut;  // the share was left
        CopyPiece& piece;
    };

    // The lock of the file, whatever spelling of its name the caller uses.
    std::shared_ptr<Gate> GateOf(const QString& path);

    // Replaces how the bytes go into the shared folder.
    void UseWriter(Writer writer);

    // Copies source over destination. With a share folder in `makeFoldersIn` (one that exists),
    // the destination's folders below it are made first where missing. false, and the reason
    // in error, when not copied.
    bool Copy(const QString& source, const QString& destination, const QString& makeFoldersIn, const Going& going,
              QString* error);

    // Removes the names that copies cut off by an end left in a folder (and, with `below`, in
    // every folder under it), each under its shared file's lock: no copy is writing it then.
    void RemoveLeftScratchNames(const QString& folder, bool below);

    // The share holds the file as it is: the source's mark is taken between two records, the
    // shared file's outside the source's lock (the share may not answer). Then the names its
    // copies cut off left are removed, under the shared file's lock.
    bool HoldsAsItIs(const QString& source, const QString& destination);

private:
    Writer CurrentWriter();
    bool CopyStraight(Gate& from, const QString& source, const QString& destination, const Going& going,
                      bool& overtaken, QString* error);
    bool CopySnapshot(Gate& from, const QString& source, const QString& destination, const Going& going,
                      QString* error);
    bool WriteHeld(int bytes, const QString& destination, const filecopy::ChunkWritten& written, QString* error);

    std::mutex mutex_;
    std::map<QString, std::shared_ptr<Gate>> gates_;
    Writer writer_ = filecopy::WriteReplacing;
};
