#pragma once
#include "shell/WindowLayout.h"
#include <QString>

class Station;

// ZOLT.INI: nine header and value pairs (main window state, top, left, width, height; the
// states of the bar-graph window and the two map windows; the window arrangement).

// Reads the file at path into layout; a value whose line is missing or garbled stays empty,
// and so does a position beyond a million pixels either way or a size below 0 or above a
// million pixels (15,000,000 twips): no screen shows such a window.
// Returns the text for the warning banner, empty when the file was read whole.
QString ReadWindowLayoutFile(const QString& path, WindowLayout& layout);

// Writes the eighteen lines; an empty value is written as 0.
QString WriteWindowLayoutFile(const QString& path, const WindowLayout& layout);

// mode 1: when the station folder holds a file named exactly "ZOLT.INI" (letter case
// included), layout := its content and, when the file has one, the station's
// WindowArrangement := its arrangement; without the file layout is left empty and nothing
// is reported. mode 0: writes layout, with the arrangement taken from the station's
// WindowArrangement. Other modes do nothing. The main window applies or fills the window
// values. Returns the text for the warning banner, empty when all went well.
QString LoadSaveWindowLayout(Station& station, int mode, WindowLayout& layout);
