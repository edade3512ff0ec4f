/*
 * Turns a 255-channel scan into one text line per channel, index i printed as channel i + 1
 * followed by its sum, and writes those lines with a terminated last line.
 */
#include "devices/SpectroScanFile.h"

#include "common/LineFile.h"
#include "common/Numbers.h"

namespace spectroscanfile {

QStringList Lines(const std::array<double, 255>& scan) {
    QStringList lines;
    lines.reserve(int(scan.size()));
    for (std::size_t i = 0; i < scan.size(); ++i)
        lines << numbers::PrintInteger(qint64(i + 1)) + numbers::PrintNumber(scan[i]);
    return lines;
}

bool Write(const QString& path, const std::array<double, 255>& scan, QString* error) {
    return linefile::Write(path, Lines(scan), linefile::LastLine::Terminated, error);
}

}  // namespace spectroscanfile
