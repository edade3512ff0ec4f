#include "shell/ui/DialogPrompt.h"
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

void DialogPrompt::Log(const QString& title, const QString& text) const {
    QFile f(log_);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((title + QLatin1Char('|') + text + QLatin1Char('\n')).toUtf8());
}

bool DialogPrompt::Ask(const QString& title, const QString& text) {
    if (!log_.isEmpty()) {
        Log(title, text);
        return false;
    }
    BeforeBox();
    return QMessageBox::question(parent_, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void DialogPrompt::Tell(const QString& title, const QString& text) {
    if (!log_.isEmpty()) {
        Log(title, text);
        return;
    }
    BeforeBox();
    if (title == QLatin1String("Varování"))
        QMessageBox::critical(parent_, title, text);
    else if (title == QLatin1String("Přihlášení") || title == QLatin1String("Změna hesla"))
        QMessageBox::warning(parent_, title, text);
    else
        QMessageBox::information(parent_, title, text);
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
    if (!ok) return std::nullopt;
    return value;
}

std::optional<QString> DialogPrompt::ChooseFolder(const QString& title, const QString& start) {
    if (!log_.isEmpty()) {
        Log(title, start);
        return std::nullopt;
    }
    const QString folder = QFileDialog::getExistingDirectory(parent_, title, start);
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}
