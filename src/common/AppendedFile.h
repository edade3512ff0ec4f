#pragma once
#include <QByteArray>
#include <QString>

// The station's logs grow a line at a time (the communication log, the e-mail log, the trend's
// log, the prompt log). Only a regular file is written: a named pipe put at a log's name would
// hold the station's thread until somebody read it, and a device would swallow the lines, so
// either is a failure to write, told at once.
namespace appendedfile {

// Appends the bytes, making the file when it is missing. false, and why into `error`, when
// they could not all be written.
bool Append(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace appendedfile
