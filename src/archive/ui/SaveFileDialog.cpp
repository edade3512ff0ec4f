/*
 * Turns a SaveFileRequest into Qt's own save dialog, modal over the parent, and returns the chosen
 * path or nullopt.
 */
#include "archive/ui/SaveFileDialog.h"
#include <QDir>
#include <QFileDialog>

namespace {
// "Obrázky (*.bmp)|*.bmp|Všechny soubory (*.*)|*.*" -> "Obrázky (*.bmp)", "Všechny soubory (*.*)"
QStringList NameFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Keeps the text before each pattern, that is every even part. A last text without a pattern
    // is dropped, and Qt reads each pattern from the brackets in its text.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
    return filters;
}
}  // namespace

std::optional<QString> AskSaveFileName(QWidget* parent, const SaveFileRequest& request) {
    QFileDialog dialog(parent, request.Title, request.Folder);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters(request.Filter));
    dialog.selectFile(request.FileName);
    // Both a cancel and an accepted dialog without a file give nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}
