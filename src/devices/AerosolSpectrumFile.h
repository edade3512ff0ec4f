#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

// The file of both aerosol spectra, one per save: "AERO/Sp_dd_mm_yy__hh_nn_ss.TXT", the
// measuring time, then per channel the left count, a tab and the right count, CR LF.
namespace aerosolspectrumfile {

using Spectra = std::array<std::array<qint32, 100>, 2>;

QString FileName(const QDateTime& now);  // "Sp_24_03_26__07_05_09.TXT"
QStringList Lines(qint32 measuringTime, const Spectra& spectra);

// Writes the file into `folder` (created when missing); a second save within the same
// second replaces the first. False with the reason in `error` when it cannot be written.
bool Write(const QString& folder, const QDateTime& now, qint32 measuringTime,
           const Spectra& spectra, QString* path = nullptr, QString* error = nullptr);

}  // namespace aerosolspectrumfile
