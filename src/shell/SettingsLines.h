#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The lines of one of the station's small settings files as a reader walks them: every
// value line follows a header line in square brackets that is skipped unchecked. It keeps
// track of what went wrong, so that a short or garbled file yields its good values, leaves
// the rest at their start values, and says so in one text for the warning banner.
class SettingsLines {
public:
    // lines: the file's lines, or nullopt when it could not be read.
    SettingsLines(QString fileName, std::optional<QStringList> lines);

    // Line number (1-based); nullopt when the file ends before it.
    std::optional<QString> Line(int number);
    // Notes that a present line held a value that cannot be used.
    void NoteBadValue(int number);
    void NoteProblem(const QString& text);

    // What went wrong, in Czech for the banner; empty when the file was read whole.
    QString Problems() const;

private:
    QString fileName_;
    std::optional<QStringList> lines_;
    int firstMissing_ = 0;
    QList<int> badLines_;
    QStringList other_;
};
