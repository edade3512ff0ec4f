/*
 * Writes the archive grid to a chosen file as code page 1250 text through SaveAtomically, asking
 * first when the file already exists; ConfirmOverwrite is shared with the graph picture's save.
 */
#include "archive/ArchiveExport.h"
#include "common/AtomicFile.h"
#include "common/Cp1250.h"
#include "shell/Station.h"
#include <QFileInfo>

QByteArray ArchiveExportBytes(const ArchiveGrid& grid) {
    QByteArray bytes;
    for (int r = 0; r < grid.Rows(); ++r) {
        QString line;
        for (int c = 0; c < grid.Cols(); ++c) {
            line += grid.Text(r, c);
            line += u'\t';
        }
        bytes += cp1250::Encode(line);
        bytes += "\r\n";
    }
    return bytes;
}

ArchiveExportDialog ArchiveExportDialogFor(const Station& station) {
    return {station.folder.Root() + QStringLiteral("/EXPORT"), QStringLiteral("DATA_"),
            QStringLiteral("výsledky exportu (*.TXT)|*.TXT"), QStringLiteral("Export dat")};
}

bool ConfirmOverwrite(Station& station, const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    return station.prompt.Ask(QStringLiteral("Pozor ..."),
                              QStringLiteral("Soubor s tímto jménem již existuje. Chcete jej přepsat ?"));
}

ExportResult WriteArchiveExport(Station& station, const std::optional<QString>& path) {
    // Checked before ConfirmOverwrite, so a cancelled dialog never raises the question.
    if (!path || path->isEmpty()) return ExportResult::Cancelled;
    // Only asked when a file is at the path; otherwise ConfirmOverwrite answers yes at once.
    if (!ConfirmOverwrite(station, *path)) return ExportResult::Declined;
    QString error;
    // Written beside and renamed over: a failed write leaves an existing file whole.
    if (!SaveAtomically(*path, ArchiveExportBytes(station.archive.Grid), &error)) {
        // The failure text names the path and the reason SaveAtomically gave.
        station.status.SetPanelText(1, QStringLiteral("Export dat do %1 selhal: %2").arg(*path, error));
        return ExportResult::Failed;
    }
    return ExportResult::Written;
}
