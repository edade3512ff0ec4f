/*
 * Finds the station's spelling of a column name by comparing it, with SQLite's ASCII-only case
 * folding, against each name in Written in order; the first match is returned, and no match gives
 * an empty string.
 */
#include "archive/RecordColumns.h"

namespace recordcolumns {

namespace {

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// SQLite's comparison of identifiers: letters beyond ASCII only match themselves.
bool SameIdentifier(const QString& name, const char* column) {
    const QLatin1StringView station(column);
    if (name.size() != station.size()) return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (AsciiLower(name[i].unicode()) != AsciiLower(char16_t(station[i].unicode()))) return false;
    return true;
}

}  // namespace

QString StationSpelling(const QString& name) {
    for (const char* column : Written)
        if (SameIdentifier(name, column)) return QLatin1StringView(column);
    return {};
}

}  // namespace recordcolumns
