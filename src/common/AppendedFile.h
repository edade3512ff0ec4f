#pragma once
#include <QByteArray>
#include <QString>

// The station's logs grow a line at a time (the communication log, the e-mail log, the trend's
// log, the prompt log). Only a regular file is written: a named pipe put at a log's name would
// hold the station's thread until somebody read it, and a device would swallow the lines, so
// either is a failure to write, told at once. Nothing is written or made through a symbolic
// link: whoever may put one into the station's folder would otherwise have the station append
// to, or create, any file the station may write. And a line goes in whole or not at all: a
// full disk must not leave half a line for the next one to be glued to.
namespace appendedfile {

// Appends the bytes to `name` inside `folder`, making the file when it is missing. `name` may
// lead through folders inside `folder` ("PRUBEH/DEN.TXT"); neither they nor the file are
// followed through a link. `folder` itself is taken as it stands. false, and why into
// `error`, when the bytes are not in the file (then none of them is).
bool Append(const QString& folder, const QString& name, const QByteArray& bytes, QString* error = nullptr);

// The same for the file at `path`: its folder as it stands, the file itself never a link.
bool Append(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace appendedfile
