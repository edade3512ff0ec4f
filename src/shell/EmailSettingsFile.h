#pragma once
#include <QString>

class Station;

// EMAIL.INI: 13 pairs of a header line in square brackets and a value line, code page 1250,
// CR LF. Mode 0 writes the e-mail window's controls into it (replaced in one step, readable
// by the owner only: it holds the SMTP password); mode 1 reads it into them, by the
// positions of the value lines, when it exists; other modes do nothing. Returns what went
// wrong, empty when nothing did; a file that ends early leaves the later controls as they
// were.
QString LoadSaveEmailSettings(Station& station, int mode);

// A value line keeps a value that holds line breaks on one line: a break is written "\n"
// and a backslash that would be misread "\\". Values without either are written as typed.
QString EscapeSettingValue(const QString& value);
QString UnescapeSettingValue(const QString& line);  // breaks come back as CR LF
