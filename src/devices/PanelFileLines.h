#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class Station;
struct PanelRecord;

// Reading the panel files line by line, with the errors their readers report.
class PanelFileLines {
public:
    PanelFileLines(QStringList lines, const char* file) : lines_(std::move(lines)), file_(file) {}

    // The lines of `file` in the station folder; nullopt when it is missing (*error "") or
    // cannot be read (*error the reason).
    static std::optional<PanelFileLines> Open(const Station& station, const char* file, QString* error);

    // The next whole line; nullopt (and the error "incomplete") past the end.
    std::optional<QString> Text();
    // The next line's leading number made whole (halves to even); nullopt past the end.
    std::optional<double> Whole();
    // The same as a byte; nullopt and an error when missing or no byte.
    std::optional<std::uint8_t> Byte();
    std::optional<std::int16_t> Int16();
    // Name, address and port of a panel, each stored as soon as it is read.
    bool Head(PanelRecord& panel);

    const QString& Error() const { return error_; }
    QString Incomplete() const;
    QString BadNumber(int lineNumber) const;

private:
    QStringList lines_;
    const char* file_;
    int next_ = 0;
    QString error_;
};

// The panel files' number lines: " 4 ".
QString PanelNumberLine(int value);
