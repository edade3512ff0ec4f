/*
 * Builds and writes the two-spectrum file. FileName stamps the time to the second, Lines gives the
 * measuring time and then 100 lines of "left TAB right", and Write creates the folder and passes
 * the lines to linefile::Write.
 */
#include "devices/AerosolSpectrumFile.h"

#include "common/LineFile.h"
#include "common/Numbers.h"

#include <QDir>

namespace aerosolspectrumfile {

QString FileName(const QDateTime& now) {
    return QStringLiteral("Sp_") + now.toString(QStringLiteral("dd_MM_yy__HH_mm_ss")) +
           QStringLiteral(".TXT");
}

QStringList Lines(qint32 measuringTime, const Spectra& spectra) {
    QStringList lines;
    // One line for the measuring time plus 100 channel lines.
    lines.reserve(101);
    lines << numbers::PrintInteger(measuringTime);
    for (std::size_t channel = 0; channel < 100; ++channel)
        lines << numbers::PrintInteger(spectra[0][channel]) + QLatin1Char('\t') +
                     numbers::PrintInteger(spectra[1][channel]);
    return lines;
}

bool Write(const QString& folder, const QDateTime& now, qint32 measuringTime,
           const Spectra& spectra, QString* path, QString* error) {
    const QString file = QDir(folder).filePath(FileName(now));
    // The path is set before any failure, so the caller can name the file even when writing fails.
    if (path) *path = file;
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("složku nelze vytvořit");
        return false;
    }
    return linefile::Write(file, Lines(measuringTime, spectra), linefile::LastLine::Terminated,
                           error);
}

}  // namespace aerosolspectrumfile
