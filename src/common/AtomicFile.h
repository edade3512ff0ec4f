#pragma once
#include <QByteArray>
#include <QString>

// Replaces a file in one step: the bytes go into a file beside it, which is then renamed
// over it. Readers see the old or the new file, never a half-written one.
bool SaveAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                    bool ownerOnly = false);
