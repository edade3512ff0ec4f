/*
 * Shows the station's message boxes, input boxes and file dialogs, or, when an unattended log path
 * is set, appends one "title|text" line per prompt to that file and returns the refusing answer.
 * Each public method checks log_ first, then runs the before-box hook, then the Qt dialog on
 * parent_. Ask and AskYesDefault share Question, differing only in the default button; the three
 * file methods share RunFileDialog, differing only in the dialog kind.
 */
#include "shell/ui/DialogPrompt.h"
#include "common/AppendedFile.h"
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

void DialogPrompt::Log(const QString& title, const QString& text) const {
    // Appended as UTF-8 with a closing line break, one prompt per line as long as the text holds
    // no line break of its own.
    appendedfile::Append(log_, (title + QLatin1Char('|') + text + QLatin1Char('\n')).toUtf8());
}

bool DialogPrompt::Question(const QString& title, const QString& text, bool yesDefault) {
    if (!log_.isEmpty()) {
        Log(title, text);
        return false;
    }
    // The hook runs only when a box will really be shown, never in the unattended case.
    BeforeBox();
    // Only a pressed Yes returns true; closing the box by Escape or its close box answers No.
    return QMessageBox::question(parent_, title, text, QMessageBox::Yes | QMessageBox::No,
                                 yesDefault ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

bool DialogPrompt::Ask(const QString& title, const QString& text) {
    return Question(title, text, false);
}

bool DialogPrompt::AskYesDefault(const QString& title, const QString& text) {
    return Question(title, text, true);
}

void DialogPrompt::Tell(Icon icon, const QString& title, const QString& text) {
    if (!log_.isEmpty()) {
        Log(title, text);
        return;
    }
    BeforeBox();
    QMessageBox box(BoxIcon(icon), title, text, QMessageBox::Ok, parent_);
    box.exec();
}

QMessageBox::Icon DialogPrompt::BoxIcon(Icon icon) {
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::None: break;
    }
    // Icon::None, and any value outside the enum, get no picture.
    return QMessageBox::NoIcon;
}

std::optional<QString> DialogPrompt::Input(const QString& title, const QString& text,
                                           const QString& initial) {
    if (!log_.isEmpty()) {
        Log(title, text);
        return std::nullopt;
    }
    BeforeBox();
    bool ok = false;
    const QString value =
        QInputDialog::getText(parent_, title, text, QLineEdit::Normal, initial, &ok);
    // ok is false only for a cancelled box, so a confirmed empty text still returns an empty
    // string rather than nullopt.
    if (!ok) return std::nullopt;
    return value;
}

namespace {

// "Description (*.CFG)|*.CFG|All (*.*)|*.*" to Qt's "Description (*.CFG);;All (*.*)": the
// pattern after each "|" is the one that filters, whatever the description says.
QStringList QtNameFilters(const QString& filter) {
    // "Config (*.CFG)|*.CFG|All (*.*)|*.*" splits into four parts; the loop pairs 0 with 1 and 2
    // with 3, giving "Config (*.CFG)" and "All (*.*)". An odd last part, without a pattern, is
    // dropped.
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const qsizetype open = description.indexOf(u'(');
        // The description's own bracket is cut off, so that its pattern does not show twice beside
        // the one that filters.
        if (open >= 0) description = description.left(open).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(description, parts[i + 1]);
    }
    return filters;
}

}  // namespace

std::optional<QString> DialogPrompt::RunFileDialog(const FileChoice& choice, DialogKind kind) {
    if (!log_.isEmpty()) {
        // The suggested file name stands in the log where the text stands for the other prompts.
        Log(choice.title, choice.fileName);
        return std::nullopt;
    }
    QFileDialog dialog(parent_, choice.title, choice.folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Open and Folder get a read-only dialog, so only Save lets the operator change files or
    // folders from it.
    dialog.setOption(QFileDialog::ReadOnly, kind != DialogKind::Save);
    switch (kind) {
    case DialogKind::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case DialogKind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case DialogKind::Folder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    // Name filters and a preselected name have no use when a folder is chosen.
    if (kind != DialogKind::Folder) {
        const QStringList filters = QtNameFilters(choice.filter);
        if (!filters.isEmpty()) dialog.setNameFilters(filters);
        if (!choice.fileName.isEmpty()) dialog.selectFile(choice.fileName);
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // A dialog accepted with no file selected counts as cancelled.
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return chosen.front();
}

std::optional<QString> DialogPrompt::OpenFile(const FileChoice& choice) {
    return RunFileDialog(choice, DialogKind::Open);
}

std::optional<QString> DialogPrompt::SaveFile(const FileChoice& choice) {
    return RunFileDialog(choice, DialogKind::Save);
}

std::optional<QString> DialogPrompt::ChooseFolder(const FileChoice& choice) {
    return RunFileDialog(choice, DialogKind::Folder);
}
