#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// The date and time texts of the station's files, log and displays.
namespace datetexts {
QString DateTime(const QDateTime& t);       // "dd.mm.yyyy hh:nn:ss" (files, current-data line)
QString TimeDate(const QDateTime& t);       // "hh:nn:ss dd.mm.yyyy" (the "OFF" current-data file)
QString LogStamp(const QDateTime& t);       // "dd.mm.yy hh:nn:ss" (communication log)
QString Time(const QDateTime& t);           // "hh:nn:ss" (clock panel)

// t written with a date picture of the station: "d", "m", "y", "h", "n" (minutes), "s" as
// usual, "mmm" and "mmmm" the Czech month name, "/" the date separator ".", ":" the time
// separator; every other character stands for itself. "h:nn" over "mmm dd" gives
// "9:05\nbře 07".
QString Picture(const QDateTime& t, QStringView picture);

// Reads "dd.mm.yyyy hh:nn:ss" (also with "/" for "."; the time may be missing, and
// single-digit fields are accepted); nullopt when it is not a valid date and time.
std::optional<QDateTime> ParseDateTime(QStringView text);

// Every "." replaced by "/", in place; returns the changed text.
QString& DateDotsToSlashes(QString& text);
}  // namespace datetexts
