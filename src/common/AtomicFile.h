#pragma once
#include <QByteArray>
#include <QString>

// Replaces a file in one step: the bytes go into a file beside it, under a name made for this
// write alone, which is then renamed over the file's name. Readers see the old or the new
// file, never a half-written one.
//
// The file is written by its own name, never through what stands there: a symbolic link at the
// name is replaced by the new file, not followed (whoever may put one into the station's folder
// would else have the station rewrite any file it may write, every cycle), and a named pipe, a
// device or a socket there is replaced, never opened, so no write waits for a reader. A folder
// at the name is refused, and so is a regular file the station may not write (an operator's way
// to keep a file as it is). The file keeps the permissions it had, and its group and owner where
// the station may set them (its group where the station is in it, its owner when it runs as
// root); a new one gets the usual ones, or the owner's alone with `ownerOnly` (files that hold
// secrets).
//
// The folder is taken as it stands. false, and why into `error`, when the new file is not at
// the name (the old one, or whatever stood there, then is).
bool SaveAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                    bool ownerOnly = false);
