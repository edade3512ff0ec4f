#pragma once
#include <QString>

// The shared folder compared with the station's own folders as the file system resolves
// them: links followed, no trailing separator, and a name that is not there as spelled taken
// as the one there in another letter case, as the station finds its own files.
namespace sharefolder {

// The folder so resolved (a relative one from the working folder); the part of it that does
// not exist keeps its names as spelled.
QString Resolved(const QString& folder);

// The folder is the station folder itself: every copy into it is a copy onto itself.
bool IsStationFolder(const QString& stationRoot, const QString& folder);

// The folder is the station's archive folder or lies in it: a copy of the archive into it
// would nest the archive in itself.
bool InsideArchive(const QString& stationRoot, const QString& folder);

}  // namespace sharefolder
