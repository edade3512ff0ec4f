#pragma once
#include <QString>

// What the About and splash windows say of the program, and the About window's hidden
// control of the demonstration values.
namespace programinfo {

QString Title();          // "ZOLT"
QString Version();        // major.minor.revision of the build, each a plain whole number
QString Description();
QString Disclaimer();
QString Maker();

// The amplitude of probe 1's demonstration values after a click on the About window's
// icon (ten times; a click that would pass 1E+38 changes nothing) and on its bottom label
// (a tenth, never below 1).
float DemoFactorAfterIconClick(float factor);
float DemoFactorAfterLabelClick(float factor);

}  // namespace programinfo
