/*
 * Builds the whole entry in memory and appends it with one call; with no status lines the text is
 * followed by two CR LF.
 */
#include "cycle/EmailLogFile.h"
#include "common/Cp1250.h"
#include "common/AppendedFile.h"

bool AppendEmailLogEntry(const QString& path, const QString& text, const QStringList& statusLines,
                         QString* error) {
    QByteArray entry = cp1250::Encode(text) + "\r\n";
    for (const QString& line : statusLines) entry += cp1250::Encode(line) + "\r\n";
    entry += "\r\n";
    return appendedfile::Append(path, entry, error);
}
