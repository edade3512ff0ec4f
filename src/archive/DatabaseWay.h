#pragma once
#include <QString>

// The station's databases lie in its folder under DATABASE/<yyyy>, each with the journals SQLite
// keeps beside it. Whoever has a hand in the station folder may put anything at those names. A
// link in place of DATABASE or of a year's folder would carry the records into a folder
// elsewhere; a link at a journal's name would have a roll-back write into whatever file it names.
// A named pipe at a database's or a journal's name holds whoever opens it until somebody writes
// into it, a device never ends. So the way is looked at (never opened, no link followed) before
// any database there is opened or made, and what stands in it is named instead.
namespace databaseway {

// Why the database at `path`, inside `within` (taken as it stands), is neither to be opened nor
// made: a link in place of a folder between `within` and the file, or anything but a regular
// file at the database's name or at one of its journals' names. Empty when the way is plain;
// names where nothing stands yet are plain (they are made later).
QString Refusal(const QString& within, const QString& path);

// The same for the folders alone, `folder` itself included.
QString FolderRefusal(const QString& within, const QString& folder);

// The same for the database's name and its journals' names alone, its folder taken as it stands.
QString FileRefusal(const QString& path);

}  // namespace databaseway
