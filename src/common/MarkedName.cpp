/*
 * Builds and recognises temporary write names. Make appends the mark and six characters drawn from
 * the 62 letters and digits. IsOf requires the exact length, the name-plus-mark prefix and ASCII
 * letters or digits after it.
 */
#include "common/MarkedName.h"
#include <QRandomGenerator>
#include <algorithm>

QString MarkedName::Make(const QString& name) const {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString made = name + mark_;
    for (int i = 0; i < Letters; ++i)
        made += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return made;
}

bool MarkedName::IsOf(const QString& entry, const QString& name, Qt::CaseSensitivity sensitivity) const {
    const qsizetype stem = name.size() + mark_.size();
    return entry.size() == stem + Letters && entry.startsWith(name + mark_, sensitivity) &&
           std::all_of(entry.begin() + stem, entry.end(),
                       [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); });
}
