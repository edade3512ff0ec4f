#pragma once
// The current-data file (DIDU.AKT) as end-to-end tests read it: one line of a time stamp,
// 64 status characters and 64 "|"-led value fields of 10 characters, CR LF.
#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace e2e {

struct Published {
    QDateTime stamp;
    QString status;      // 64 characters
    QStringList values;  // 64 value texts
};

// Reads one current-data line and checks its fixed layout on the way; nothing for anything
// else (the "OFF" file, a half-written one).
inline std::optional<Published> ParsePublished(const QByteArray& file) {
    if (!file.endsWith("\r\n") || file.count("\r\n") != 1) return std::nullopt;
    const QString line = QString::fromLatin1(file.chopped(2));
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d\\.\\d\\d\\.20\\d\\d \\d\\d:\\d\\d:\\d\\d"));
    if (line.size() != 787 || !stamp.match(line).hasMatch()) return std::nullopt;
    Published p;
    p.stamp = QDateTime::fromString(line.left(19), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    p.status = line.mid(19, 64);
    for (int slot = 1; slot <= 64; ++slot) {
        if (line.at(83 + 11 * (slot - 1)) != QLatin1Char('|')) return std::nullopt;
        p.values << line.mid(84 + 11 * (slot - 1), 10);
    }
    return p;
}

}  // namespace e2e
