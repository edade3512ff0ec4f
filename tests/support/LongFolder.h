#pragma once
#include <QString>

// A folder of exactly `length` characters under `base` (when base leaves room for a name), its
// name of words and dashes as an operator's long share names are, for windows that show it.
inline QString LongFolderUnder(const QString& base, int length) {
    QString name;
    while (base.size() + 1 + name.size() < length) name += QStringLiteral("sdilena-slozka-archivu-radiacni-kontroly-");
    return base + u'/' + name.left(length - base.size() - 1);
}
