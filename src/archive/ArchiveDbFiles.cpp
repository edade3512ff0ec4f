#include "archive/ArchiveDbFiles.h"
#include "common/StationFolder.h"
#include "archive/ArchiveDatabase.h"
#include "archive/DatabaseWay.h"
#include "shell/Station.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace archivefiles {
namespace {
QString Year4(int year) { return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')); }
QString Slot2(int slot) { return QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0')); }
}  // namespace

QString YearFolderName(int year) { return QStringLiteral("DATABASE/") + Year4(year); }

QString YearFolder(const QString& root, int year) { return StationFolder::Join(root, YearFolderName(year)); }

QString DbFileName(int slot, int year) {
    return QStringLiteral("S") + Slot2(slot) + u'_' + Year4(year) + QStringLiteral(".MDB");
}

QString DbFile(const QString& root, int slot, int year) {
    return YearFolder(root, year) + u'/' + DbFileName(slot, year);
}

QString LegacyDbFileName(int slot, int year) {
    return QStringLiteral("S_") + Slot2(slot) + u'_' + Year4(year) + QStringLiteral(".MDB");
}

QString LegacyDbFile(const QString& root, int slot, int year) {
    return YearFolder(root, year) + u'/' + LegacyDbFileName(slot, year);
}

bool RenameFile(const QString& newName, const QString& oldName, QString* error) {
    if (!QFileInfo::exists(oldName)) {
        if (error) *error = QStringLiteral("Soubor %1 neexistuje.").arg(oldName);
        return false;
    }
    if (QFileInfo::exists(newName)) {
        if (error) *error = QStringLiteral("Soubor %1 již existuje.").arg(newName);
        return false;
    }
    if (!QFile::rename(oldName, newName)) {
        if (error) *error = QStringLiteral("Soubor %1 nelze přejmenovat.").arg(oldName);
        return false;
    }
    return true;
}
}  // namespace archivefiles

namespace {
// The columns later stations added to the record table, with their types.
const struct {
    const char* name;
    const char* type;
} AddedColumns[] = {{"T", "SINGLE"}, {"H", "SHORT"}, {"Tint", "SHORT"}};
const char* const Indexes[] = {
    "CREATE INDEX IF NOT EXISTS S_zaznam_ID_Z ON S_zaznam (ID_Z);",
    "CREATE INDEX IF NOT EXISTS S_zaznam_Cas ON S_zaznam (Cas_Zaznam);",
};

// Makes one folder level only; the parent must exist (a missing one means a missing mount).
bool MakeFolder(const QString& path, QString* error) {
    if (QFileInfo(path).isDir()) return true;
    if (QDir().mkdir(path)) return true;
    if (error) *error = QStringLiteral("Složku %1 nelze vytvořit.").arg(path);
    return false;
}

void Remember(QString& first, const QString& text) {
    if (first.isEmpty()) first = text;
}
}  // namespace

bool CreateArchiveDb(Station& station, std::int16_t /*slotNumber*/, const QString& dbPath) {
    QString error;
    if (ArchiveDatabase::Create(dbPath, &error, station.folder.Root())) return true;
    ShowArchiveDbNotMade(station, error);
    return false;
}

void ShowArchiveDbNotMade(Station& station, const QString& error) {
    station.prompt.Tell(Prompt::Icon::Critical, Prompt::ProgramTitle(), error);
}

void UpgradeArchiveDb(const QString& dbPath, const QString& within) {
    ArchiveDatabase db;
    if (!db.Open(dbPath, ArchiveDatabase::Access::ReadWrite, within)) return;
    const QStringList columns = db.Columns();
    if (columns.isEmpty()) return;  // no table of ours: leave the file alone
    // Only the columns the file lacks: one it has, in any letter case, is left as it is.
    for (const auto& column : AddedColumns)
        if (!columns.contains(QLatin1String(column.name)))
            db.Exec(QStringLiteral("ALTER TABLE S_zaznam ADD %1 %2;").arg(QLatin1String(column.name), QLatin1String(column.type)));
    for (const char* statement : Indexes) db.Exec(QString::fromLatin1(statement));
}

QString EnsureYearDatabases(Station& station, int year) {
    const QString root = station.folder.Root();
    QString firstError;
    QString error;
    if (!MakeFolder(station.folder.File(QStringLiteral("EXPORT")), &error)) Remember(firstError, error);
    const QString yearFolder = archivefiles::YearFolder(root, year);
    // A link in place of DATABASE or of the year's folder: nothing is made or opened through it,
    // and one message says so for every database in it.
    if (const QString refused = databaseway::FolderRefusal(root, yearFolder); !refused.isEmpty()) {
        Remember(firstError, refused);
        return firstError;
    }
    if (!MakeFolder(station.folder.File(QStringLiteral("DATABASE")), &error)) Remember(firstError, error);

    const bool yearFolderWasThere = QFileInfo(yearFolder).isDir();
    if (!yearFolderWasThere && !MakeFolder(yearFolder, &error)) {
        // Without the folder every database would fail on its own; one message says it.
        Remember(firstError, error);
        return firstError;
    }
    QStringList inTheWay;
    const int slotCount = station.probes.ProbeSlotCount;
    for (int slot = 1; slot <= slotCount; ++slot) {
        const QString path = archivefiles::DbFile(root, slot, year);
        station.archive.ArchiveDbPath = path;
        // A pipe, a device, a link or a folder at the database's or its journal's name is named
        // here, once, and never opened: every one of them, whatever slot it stands at.
        if (const QString refused = databaseway::FileRefusal(path); !refused.isEmpty()) {
            inTheWay << refused;
            continue;
        }
        if (!yearFolderWasThere) {
            if (!CreateArchiveDb(station, std::int16_t(slot), path))
                Remember(firstError, QStringLiteral("Soubor %1 nelze vytvořit.").arg(path));
            continue;
        }
        if (!QFileInfo::exists(path)) {
            if (!CreateArchiveDb(station, std::int16_t(slot), path))
                Remember(firstError, QStringLiteral("Soubor %1 nelze vytvořit.").arg(path));
        } else if (ArchiveDatabase::IsJetFile(path)) {
            Remember(firstError, ArchiveDatabase::JetFileMessage(path));
            continue;
        }
        UpgradeArchiveDb(path, root);
    }
    if (!firstError.isEmpty()) inTheWay << firstError;
    return inTheWay.join(u' ');
}
