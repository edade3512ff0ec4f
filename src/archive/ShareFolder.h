#pragma once
#include <QString>

// The shared folder compared with the station's own folders as the file system resolves
// them: links followed, no trailing separator, and a name that is not there as spelled taken
// as the one there in another letter case, as the station finds its own files.
//
// Only the station's own file systems are looked at, so that the window's thread can compare
// at once even when the share does not answer: a mount point met on the way that the station
// folder does not lie in (a network share) is never entered, and the path beyond it is taken
// as spelled. A folder there is on another file system than the station's, so it is not the
// station folder, and it lies in the archive only when that mount point does.
namespace sharefolder {

// The folder is the station folder itself: every copy into it is a copy onto itself.
bool IsStationFolder(const QString& stationRoot, const QString& folder);

// The folder is the station's archive folder or lies in it: a copy of the archive into it
// would nest the archive in itself.
bool InsideArchive(const QString& stationRoot, const QString& folder);

}  // namespace sharefolder
