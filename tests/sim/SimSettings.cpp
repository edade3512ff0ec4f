/*
 * Turns a script's key=value text into writes to a device's registered fields. Each add stores a
 * parsing setter under a key, and set looks the key up, runs its setter, and reports why when the
 * key is unknown or the text is refused.
 */
#include "sim/SimSettings.h"

namespace sim {

// "0x1F" (prefix in either case) and "31" both give 31; text that toLongLong rejects gives
// nullopt.
std::optional<long long> SimSettings::WholeNumber(const QString& text) {
    bool ok = false;
    const long long value = text.startsWith("0x", Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16)
                                                                        : text.toLongLong(&ok, 10);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

void SimSettings::add(const QString& key, double* field) {
    setters_.insert(key, [field](const QString& text) {
        bool ok = false;
        // The comma is swapped for a point, so "1,5" and "1.5" both give 1.5. The field is left
        // untouched when parsing fails.
        const double value = QString(text).replace(',', '.').toDouble(&ok);
        if (ok) *field = value;
        return ok;
    });
}

void SimSettings::add(const QString& key, std::function<bool(const QString&)> setter) {
    // QMap::insert replaces any earlier setter under the same key.
    setters_.insert(key, std::move(setter));
}

bool SimSettings::set(const QString& key, const QString& value, QString* error) {
    const auto it = setters_.find(key);
    if (it == setters_.end()) {
        if (error)
            *error = setters_.isEmpty() ? QStringLiteral("the device has no settings")
                                        : QStringLiteral("no setting \"%1\" (%2)").arg(key, keys().join(' '));
        return false;
    }
    if ((*it)(value)) return true;
    if (error) *error = QStringLiteral("%1=%2: not a value it holds").arg(key, value);
    return false;
}

}  // namespace sim
