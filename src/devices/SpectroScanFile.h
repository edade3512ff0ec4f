#pragma once
#include <QString>
#include <QStringList>
#include <array>

// "Sp_KOB2.TXT": the spectrometric probe's last scan, one line per channel 1..255 holding
// the channel and its sum as the station writes numbers (" 10  1234 "), CR LF.
namespace spectroscanfile {

inline constexpr const char* FileName = "Sp_KOB2.TXT";

QStringList Lines(const std::array<double, 255>& scan);

// Creates the file afresh; error (when given) gets the reason it could not be written.
bool Write(const QString& path, const std::array<double, 255>& scan, QString* error = nullptr);

}  // namespace spectroscanfile
