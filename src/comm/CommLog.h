#pragma once
#include <QString>

class Station;

// The communication log: "LOG_ZOLTS.TXT" in the station folder, one line per event
// ("dd.mm.yy hh:nn:ss", a tab, the text, CR LF; code page 1250), written only while the
// operator has switched it on in the monitor window (TransactionState::CommLogEnabled).
//
// A file is full at FileLimit bytes. The main file keeps its content: once full, lines go
// to the first of "LOG_ZOLTS(00).TXT" .. "LOG_ZOLTS(99).TXT" that is missing or has room.
namespace commlog {

inline constexpr qint64 FileLimit = 10'000'000;
inline constexpr int OverflowFiles = 100;

// The file the next line goes to; empty when every file is full.
QString ChooseFile(const QString& stationFolder);

// Appends one line for text (a trailing CR LF of the text is not repeated). Nothing while
// the log is off or the text is empty. All files full: the banner says so for 1 s and the
// line is lost; the next call tries again. A file that cannot be written is shown once in
// the banner and never fails the caller (a transaction must not end on its own log).
// True when the line was written.
bool WriteCommLog(Station& station, const QString& text);

// Feeds the log from the monitor's log lines for as long as the station lives.
void ConnectCommLog(Station& station);

}  // namespace commlog
