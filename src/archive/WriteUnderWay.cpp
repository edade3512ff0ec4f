#include "archive/WriteUnderWay.h"
#include "common/UntrustedFile.h"
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace untrusteddb {

namespace {

// What stands at `path` (a link followed), without opening it; false when nothing does.
bool StatusOf(const QString& path, struct stat& status) {
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

// The first byte of a rollback journal's header: zero once its transaction is over (a journal
// kept and zeroed instead of deleted), anything else while it holds one.
bool JournalHoldsTransaction(const QString& journal) {
    untrusted::UntrustedFile file;
    QString ignored;
    // Anything there but a journal that can be read to be over counts as one under way.
    if (file.Open(journal, &ignored) != untrusted::UntrustedFile::Opened::Yes) return true;
    const QByteArray head = file.Read(0, 1);
    return head.isEmpty() ? file.Size() > 0 : head[0] != '\0';
}

}  // namespace

bool WriteUnderWay(const QString& path, QString* why) {
    const QString journal = path + QStringLiteral("-journal");
    const QString log = path + QStringLiteral("-wal");
    struct stat status {};
    const bool journalHolds = StatusOf(journal, status) && JournalHoldsTransaction(journal);
    const bool logHolds = !journalHolds && StatusOf(log, status) && (!S_ISREG(status.st_mode) || status.st_size > 0);
    if (!journalHolds && !logHolds) return false;
    *why = QStringLiteral("databáze se právě zapisuje (leží u ní %1)")
               .arg(QFileInfo(journalHolds ? journal : log).fileName());
    return true;
}

}  // namespace untrusteddb
