#include "cycle/EmailLogFile.h"
#include "common/Cp1250.h"
#include <QFile>

bool AppendEmailLogEntry(const QString& path, const QString& text, const QStringList& statusLines,
                         QString* error) {
    QByteArray entry = cp1250::Encode(text) + "\r\n";
    for (const QString& line : statusLines) entry += cp1250::Encode(line) + "\r\n";
    entry += "\r\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(entry) != entry.size()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}
