#pragma once
#include <QString>
#include <cstdint>

class Station;

// The yearly probe databases: where they lie, how they are named, made and brought up to
// the current column set.
namespace archivefiles {
// <root>/DATABASE/<yyyy>/S<nn>_<yyyy>.MDB, and the former name S_<nn>_<yyyy>.MDB.
QString YearFolder(const QString& root, int year);
QString DbFile(const QString& root, int slot, int year);
QString LegacyDbFile(const QString& root, int slot, int year);
QString DbFileName(int slot, int year);  // "S07_2023.MDB"
QString YearFolderName(int year);        // "DATABASE/2023"
QString LegacyDbFileName(int slot, int year);  // "S_07_2023.MDB"

// Moves OldName to NewName; false and the reason when it cannot (no such file, the
// target exists).
bool RenameFile(const QString& newName, const QString& oldName, QString* error);
}  // namespace archivefiles

// Makes a new database with the empty table S_zaznam at dbPath. A failure (the file exists,
// the folder cannot be written) is shown in a message box and leaves any file as it was.
// slotNumber is not read. True when the file was made.
bool CreateArchiveDb(Station& station, std::int16_t slotNumber, const QString& dbPath);
// The message box of a database that could not be made, for a caller that makes it itself
// and must show the box only after it let go of the file.
void ShowArchiveDbNotMade(Station& station, const QString& error);

// Adds T, H and Tint to a database that lacks them; a file that is missing, locked, up to
// date or not ours, or whose way from `within` is not plain (ArchiveDatabase::Open), is left as
// it was, and nothing is reported.
void UpgradeArchiveDb(const QString& dbPath, const QString& within = {});

// Start-up: makes sure "EXPORT", "DATABASE" and this year's databases of the probe slots
// exist, creating or upgrading them. Returns the text for the warning banner: empty when
// all went well, else the first thing that failed (a Jet file under a database's name
// among them; such a file is never touched; and a link in place of DATABASE or the year's
// folder, or anything but a regular file at a database's or its journal's name, which is
// never opened or gone through).
QString EnsureYearDatabases(Station& station, int year);
