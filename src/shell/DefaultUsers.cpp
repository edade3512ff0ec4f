/*
 * Reads the default users and the master password hash from the station's own file when it exists,
 * else from the shipped resource. Every line is checked, and all slots plus a master hash must be
 * present. The parser fills a local DefaultUsers and copies it to out only on full success, so a
 * failed load leaves out as it was. Each problem comes back as Czech text naming the line it was
 * found on.
 */
#include "shell/DefaultUsers.h"
#include "common/StationFolder.h"
#include "common/SystemErrorText.h"
#include "shell/PasswordHash.h"
#include <QFile>
#include <QFileInfo>

namespace {

// Field 0 is the tag, then slot, name, code, level and hash; the checks run in that order, so the
// first bad field is the one reported. Code must fit in 16 signed bits and level in 8 unsigned
// bits.
QString ParseUserLine(const QStringList& fields, DefaultUsers& out) {
    if (fields.size() != 6) return QStringLiteral("chybný počet polí");
    bool okSlot = false, okCode = false, okLevel = false;
    const int slot = fields[1].toInt(&okSlot);
    const int code = fields[3].toInt(&okCode);
    const int level = fields[4].toInt(&okLevel);
    if (!okSlot || slot < 1 || slot > UserTable::UsedSlots) return QStringLiteral("chybné číslo uživatele");
    if (!okCode || code < INT16_MIN || code > INT16_MAX) return QStringLiteral("chybný kód");
    if (!okLevel || level < 0 || level > 255) return QStringLiteral("chybná úroveň");
    if (fields[2].isEmpty()) return QStringLiteral("chybí jméno");
    if (!passwordhash::IsHash(fields[5])) return QStringLiteral("heslo není Argon2id hash");
    // A slot named twice keeps the later line.
    UserRecord& user = out.Users[slot];
    user.Name = fields[2];
    user.Code = static_cast<std::int16_t>(code);
    user.Level = static_cast<std::uint8_t>(level);
    user.Password = fields[5];
    user.Present = true;
    return {};
}

}  // namespace

QString ParseDefaultUsers(const QByteArray& content, DefaultUsers& out) {
    DefaultUsers parsed;
    // Splits on LF only; the trim below removes the CR of CR LF lines and any blanks at the line's
    // ends.
    const QStringList lines = QString::fromUtf8(content).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList fields = line.split(u'|');
        QString problem;
        // split always yields at least one element, so fields[0] exists even for a line without
        // "|".
        if (fields[0] == QLatin1String("user")) {
            problem = ParseUserLine(fields, parsed);
        } else if (fields[0] == QLatin1String("master") && fields.size() == 2 &&
                   passwordhash::IsHash(fields[1])) {
            // A repeated master line replaces the earlier hash; one with a wrong field count or no
            // valid hash is reported as an unknown line.
            parsed.MasterPasswordHash = fields[1];
        } else {
            problem = QStringLiteral("neznámý řádek");
        }
        // Line numbers count from 1 and include blank and comment lines, so they match the file.
        if (!problem.isEmpty()) return QStringLiteral("řádek %1: %2").arg(i + 1).arg(problem);
    }
    for (int slot = 1; slot <= UserTable::UsedSlots; ++slot)
        if (!parsed.Users[slot].Present) return QStringLiteral("chybí uživatel %1").arg(slot);
    if (parsed.MasterPasswordHash.isEmpty()) return QStringLiteral("chybí hlavní heslo");
    // Copied only after every check passed.
    out = parsed;
    return {};
}

QString LoadDefaultUsers(const StationFolder& folder, DefaultUsers& out) {
    const QString own = folder.File(StationFolder::DefaultUsers);
    // An existing station file is always used, even when it does not parse; there is no fallback
    // to the shipped file then.
    const QString path = QFileInfo::exists(own) ? own : QString::fromLatin1(kShippedDefaultUsers);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Výchozí uživatele nelze načíst (%1): %2").arg(path, systemerror::OfFile(file));
    const QString problem = ParseDefaultUsers(file.readAll(), out);
    if (problem.isEmpty()) return {};
    return QStringLiteral("Výchozí uživatelé (%1): %2").arg(path, problem);
}
