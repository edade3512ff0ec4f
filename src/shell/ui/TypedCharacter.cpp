/*
 * Takes a key's first typed character when printable; control-character text yields none.
 */
#include "shell/ui/TypedCharacter.h"
#include <QKeyEvent>

std::optional<QChar> TypedCharacter(const QKeyEvent* key) {
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint()) return std::nullopt;
    return text.at(0);
}
