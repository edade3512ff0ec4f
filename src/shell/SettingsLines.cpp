/*
 * Serves a settings file's lines by 1-based number and gathers what failed along the way. Problems
 * turns the first missing line, the bad values and free notes into one banner text.
 */
#include "shell/SettingsLines.h"

SettingsLines::SettingsLines(QString fileName, std::optional<QStringList> lines)
    : fileName_(std::move(fileName)), lines_(std::move(lines)) {}

std::optional<QString> SettingsLines::Line(int number) {
    if (lines_ && number >= 1 && number <= lines_->size()) return lines_->at(number - 1);
    // Keeps the smallest number asked for past the end: asking for 7 and then 5 reports 5.
    if (firstMissing_ == 0 || number < firstMissing_) firstMissing_ = number;
    return std::nullopt;
}

void SettingsLines::NoteBadValue(int number) {
    // Each line is listed once, in the order it was first noted.
    if (!badLines_.contains(number)) badLines_ << number;
}

void SettingsLines::NoteProblem(const QString& text) { other_ << text; }

QString SettingsLines::Problems() const {
    QStringList parts;
    if (!lines_) {
        // An unreadable file is reported instead of a missing line, since every line would be
        // missing.
        parts << QStringLiteral("Soubor %1 nelze číst").arg(fileName_);
    } else if (firstMissing_ > 0) {
        parts << QStringLiteral("Soubor %1 je neúplný: končí před řádkem %2")
                     .arg(fileName_)
                     .arg(firstMissing_);
    }
    if (!badLines_.isEmpty()) {
        QStringList numbers;
        for (int n : badLines_) numbers << QString::number(n);
        parts << QStringLiteral("Soubor %1: chybná hodnota na řádku %2")
                     .arg(fileName_, numbers.join(QStringLiteral(", ")));
    }
    parts << other_;
    return parts.join(QStringLiteral("; "));
}
