#include "archive/ShareFileLocks.h"
#include "archive/HotJournal.h"
#include "archive/MemorySnapshot.h"
#include "common/StationFolder.h"
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <optional>
#include <unistd.h>

namespace {
// One lock per file whatever spelling of its name a caller uses: its folder as the file system
// resolves it (links followed), its name in the letter case the copy finds it in.
QString FileLockKey(const QString& path) {
    const QFileInfo given(path);
    const QFileInfo found(StationFolder::FindCaseInsensitive(given.absolutePath(), given.fileName()));
    const QString folder = QFileInfo(found.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(found.absolutePath()) : folder) + u'/' + found.fileName();
}

// The destination's folder, and the folders between it and the share, made where missing (a
// share folder made by hand lacks its database folder and the year's); never the share folder
// itself: one that is not there is a share that is not there (a mount point whose server is
// not mounted), and the copy fails.
bool MakeFoldersBelow(const QString& share, const QString& destination, QString* error) {
    const QString folder = QFileInfo(destination).path();
    if (QFileInfo(folder).isDir()) return true;
    const QString below = QDir(share).relativeFilePath(folder);
    const bool underShare = !below.startsWith(QLatin1String("..")) && !QDir::isAbsolutePath(below);
    if (underShare && QFileInfo(share).isDir() && QDir(share).mkpath(below)) return true;
    if (error) *error = QStringLiteral("Složku %1 nelze vytvořit.").arg(folder);
    return false;
}
}  // namespace

std::shared_ptr<ShareFileLocks::Gate> ShareFileLocks::GateOf(const QString& path) {
    const QString key = FileLockKey(path);
    std::lock_guard<std::mutex> guard(mutex_);
    std::shared_ptr<Gate>& gate = gates_[key];
    if (!gate) gate = std::make_shared<Gate>();
    return gate;
}

void ShareFileLocks::UseWriter(Writer writer) {
    std::lock_guard<std::mutex> guard(mutex_);
    writer_ = std::move(writer);
}

ShareFileLocks::Writer ShareFileLocks::CurrentWriter() {
    std::lock_guard<std::mutex> guard(mutex_);
    return writer_;
}

bool ShareFileLocks::Copy(const QString& source, const QString& destination, const QString& makeFoldersIn,
                          const Going& going, QString* error) {
    if (filecopy::SameFile(source, destination)) {
        if (error) *error = QStringLiteral("Soubor %1 nelze kopírovat sám na sebe.").arg(source);
        return false;
    }
    if (!makeFoldersIn.isEmpty() && !MakeFoldersBelow(makeFoldersIn, destination, error)) return false;
    const std::shared_ptr<Gate> from = GateOf(source);
    if (!from->overtaken) {
        bool overtaken = false;
        const bool copied = CopyStraight(*from, source, destination, going, overtaken, error);
        if (!overtaken) return copied;
        from->overtaken = true;
    }
    return CopySnapshot(*from, source, destination, going, error);
}

// Straight from the file, its lock held by no one meanwhile: kept only when no record was
// written into it while it was read, so the share never gets one caught mid-record. Each
// byte is read and written once; a record that comes stops the copy at the next piece.
bool ShareFileLocks::CopyStraight(Gate& from, const QString& source, const QString& destination, const Going& going,
                                  bool& overtaken, QString* error) {
    std::uint64_t writesBefore = 0;
    std::unique_ptr<QFile> in;
    {
        std::lock_guard<std::mutex> held(from.lock);
        writesBefore = from.writes;
        if (hotjournal::Settle(source, error)) in = filecopy::OpenSource(source, error);
    }
    if (!in) return false;
    const auto written = [&] {
        going.progress.Moved();
        overtaken = from.writes != writesBefore;
        return !overtaken && !going.cut;
    };
    return WriteHeld(in->handle(), destination, filecopy::ChunkWritten(written, &going.piece), error);
}

// From a snapshot in memory, taken between two records.
bool ShareFileLocks::CopySnapshot(Gate& from, const QString& source, const QString& destination, const Going& going,
                                  QString* error) {
    MemorySnapshot snapshot;
    {
        std::lock_guard<std::mutex> held(from.lock);
        if (hotjournal::Settle(source, error)) snapshot = filecopy::Snapshot(source, error);
    }
    if (!snapshot.Taken()) return false;
    const auto written = [&] {
        going.progress.Moved();
        return !going.cut;
    };
    return WriteHeld(snapshot.Fd(), destination, filecopy::ChunkWritten(written, &going.piece), error);
}

// One writer at a time for a shared file, whichever road its copy took.
bool ShareFileLocks::WriteHeld(int bytes, const QString& destination, const filecopy::ChunkWritten& written,
                               QString* error) {
    const std::shared_ptr<Gate> to = GateOf(destination);
    std::lock_guard<std::mutex> held(to->lock);
    return CurrentWriter()(bytes, destination, written, error);
}

void ShareFileLocks::RemoveLeftScratchNames(const QString& folder, bool below) {
    QDirIterator entries(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                         below ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const std::optional<QString> owner = filecopy::ScratchOwner(entries.fileName());
        if (!owner) continue;
        const std::shared_ptr<Gate> to = GateOf(entries.fileInfo().path() + u'/' + *owner);
        std::lock_guard<std::mutex> held(to->lock);
        ::unlink(QFile::encodeName(path).constData());
    }
}

bool ShareFileLocks::HoldsAsItIs(const QString& source, const QString& destination) {
    std::optional<filecopy::ContentMark> own;
    {
        const std::shared_ptr<Gate> from = GateOf(source);
        std::lock_guard<std::mutex> held(from->lock);
        if (hotjournal::Settle(source, nullptr)) own = filecopy::MarkOf(source);
    }
    if (!own || filecopy::MarkOf(destination) != own) return false;
    const std::shared_ptr<Gate> to = GateOf(destination);
    std::lock_guard<std::mutex> held(to->lock);
    filecopy::RemoveScratchNamesOf(destination);
    return true;
}
