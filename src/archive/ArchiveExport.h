#pragma once
#include "archive/ArchiveGrid.h"
#include <QByteArray>
#include <QString>
#include <optional>

class Station;

// The archive grid as a text file: one line per grid row, the header row included, every
// cell followed by a TAB, CR LF after each line, in code page 1250.
QByteArray ArchiveExportBytes(const ArchiveGrid& grid);

// Where and how the export file is offered.
struct ArchiveExportDialog {
    QString Folder;    // <station>/EXPORT
    QString FileName;  // "DATA_"
    QString Filter;    // "výsledky exportu (*.TXT)|*.TXT"
    QString Title;     // "Export dat"
};
ArchiveExportDialog ArchiveExportDialogFor(const Station& station);

enum class ExportResult {
    Written,
    Cancelled,  // no file chosen: nothing written
    Declined,   // an existing file not to be replaced: nothing written, windows stay
    Failed,     // reported in status-bar panel 1; an existing file is kept, windows stay
};

// Writes the grid of the last query into the chosen file (nullopt or empty: the dialog was
// cancelled). An existing file is replaced only when the operator says so.
ExportResult WriteArchiveExport(Station& station, const std::optional<QString>& path);

// Whether the archive window closes and the query dialog hides after an export.
inline bool ExportClosesWindows(ExportResult result) {
    return result == ExportResult::Written || result == ExportResult::Cancelled;
}

// The question before an existing file is replaced (the export and the graph picture).
bool ConfirmOverwrite(Station& station, const QString& path);
