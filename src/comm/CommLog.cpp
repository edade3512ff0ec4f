/*
 * Picks a log file that has room and appends one stamped line, encoded in code page 1250, for each
 * monitor log line. A full log or a failed write shows a warning in the status banner.
 * CommLogFailureShown keeps a failing file from being warned about again until a write succeeds.
 */
#include "comm/CommLog.h"
#include "comm/TransactionState.h"
#include "common/AppendedFile.h"
#include "common/Cp1250.h"
#include "common/DateTexts.h"
#include "common/StationFolder.h"
#include "shell/Station.h"
#include <QDir>
#include <QFileInfo>

namespace commlog {

namespace {

constexpr double FullWarningSeconds = 1;
constexpr double FailureWarningSeconds = 3;

bool HasRoom(const QString& path) {
    const QFileInfo info(path);
    // A link at the name is judged as the name itself, not by what it points to: it is taken,
    // and its writing fails and is told, as anything else but a regular file there.
    if (info.isSymLink()) return true;
    // A missing file has room, and so does an existing one smaller than FileLimit, so the line
    // that is written may carry a file past the limit.
    return !info.exists() || info.size() < FileLimit;
}

QString OverflowName(int n) {
    // The number is padded to two digits: 7 gives LOG_ZOLTS(07).TXT.
    return QStringLiteral("LOG_ZOLTS(%1).TXT").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString ChooseFile(const QString& stationFolder) {
    const QDir folder(stationFolder);
    const QString main = folder.filePath(QLatin1String(StationFolder::CommLog));
    if (HasRoom(main)) return main;
    for (int n = 0; n < OverflowFiles; ++n) {
        const QString overflow = folder.filePath(OverflowName(n));
        if (HasRoom(overflow)) return overflow;
    }
    return {};
}

bool WriteCommLog(Station& station, const QString& text) {
    TransactionState& t = station.comm;
    if (!t.CommLogEnabled) return false;
    QStringView line(text);
    // Only one trailing CR LF is removed, so a text that was nothing but CR LF counts as empty.
    if (line.endsWith(u"\r\n")) line.chop(2);
    if (line.isEmpty()) return false;
    const QString path = ChooseFile(station.folder.Root());
    if (path.isEmpty()) {
        station.status.ShowWarning(QStringLiteral("LOG soubory jsou plné, odstraňte je prosím."),
                                   FullWarningSeconds);
        return false;
    }
    const QByteArray bytes = cp1250::Encode(datetexts::LogStamp(station.clock.Now()) + u'\t' +
                                            line.toString() + QStringLiteral("\r\n"));
    QString why;
    const bool written = appendedfile::Append(path, bytes, &why);
    if (written) {
        // A success re-arms the failure warning, so a later failure is shown once more.
        t.CommLogFailureShown = false;
        return true;
    }
    if (!t.CommLogFailureShown) {
        t.CommLogFailureShown = true;
        station.status.ShowWarning(QStringLiteral("Do LOG souboru nelze zapisovat: ") + path + u' ' + why,
                                   FailureWarningSeconds);
    }
    return false;
}

void ConnectCommLog(Station& station) {
    // The monitor is both the sender and the context object, so the connection lasts as long as
    // the monitor; the lambda holds the station by reference.
    QObject::connect(&station.comm.monitor, &CommMonitor::logLine, &station.comm.monitor,
                     [&station](const QString& text) { WriteCommLog(station, text); });
}

}  // namespace commlog
