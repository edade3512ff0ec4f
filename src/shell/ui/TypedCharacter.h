#pragma once
#include <QChar>
#include <optional>

class QKeyEvent;

// The character a key types into a box, for a box that takes only some characters; none for
// the keys that move and delete (Tab, Shift+Tab, the arrows, Delete, Backspace) and for
// chords that type nothing. An X display gives several of those keys a control character as
// their text (Tab "\t", Delete DEL, Backspace BS): they stay the box's own keys, never
// characters a filter could refuse.
std::optional<QChar> TypedCharacter(const QKeyEvent* key);
