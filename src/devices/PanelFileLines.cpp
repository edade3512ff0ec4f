/*
 * Hands out a panel file's lines one at a time as text, rounded numbers, bytes or 16-bit integers,
 * and keeps in error_ why a read failed. Every reader takes its line through Text, whose cursor
 * next_ only moves forward, so calls must follow the file's line order. Head chains Text, Byte and
 * Text for a panel's first three lines.
 */
#include "devices/PanelFileLines.h"
#include "common/Numbers.h"
#include "common/LineFile.h"
#include "devices/PanelRecord.h"
#include "shell/Station.h"
#include <QFile>

std::optional<PanelFileLines> PanelFileLines::Open(const Station& station, const char* file,
                                                   QString* error) {
    // Cleared first so that a missing file can be told from an unreadable one: nullopt with an
    // empty error means the file is missing.
    error->clear();
    const QString path = station.folder.File(file);
    if (!QFile::exists(path)) return std::nullopt;
    std::optional<QStringList> lines = linefile::Read(path);
    if (!lines) {
        *error = QString::fromLatin1(file) + QStringLiteral(": soubor nelze číst");
        return std::nullopt;
    }
    return PanelFileLines(std::move(*lines), file);
}

std::optional<QString> PanelFileLines::Text() {
    if (next_ >= lines_.size()) {
        error_ = Incomplete();
        return std::nullopt;
    }
    return lines_[next_++];
}

std::optional<double> PanelFileLines::Whole() {
    const std::optional<QString> line = Text();
    if (!line) return std::nullopt;
    // Halves round to even: "2.5" gives 2 and "3.5" gives 4.
    return numbers::RoundHalfEven(numbers::LeadingNumber(*line));
}

std::optional<std::uint8_t> PanelFileLines::Byte() {
    const std::optional<double> whole = Whole();
    if (!whole) return std::nullopt;
    const auto byte = numbers::ToByte(*whole);
    // next_ has already moved past the line, so it holds that line's 1-based number: a bad fifth
    // line reports 5.
    if (!byte) error_ = BadNumber(next_);
    return byte;
}

std::optional<std::int16_t> PanelFileLines::Int16() {
    const std::optional<double> whole = Whole();
    if (!whole) return std::nullopt;
    const auto value = numbers::ToInt16(*whole);
    if (!value) error_ = BadNumber(next_);
    return value;
}

bool PanelFileLines::Head(PanelRecord& panel) {
    const std::optional<QString> name = Text();
    if (!name) return false;
    panel.Name = *name;
    const std::optional<std::uint8_t> address = Byte();
    if (!address) return false;
    panel.Address = *address;
    const std::optional<QString> port = Text();
    if (!port) return false;
    panel.Port = *port;
    return true;
}

QString PanelFileLines::Incomplete() const {
    return QString::fromLatin1(file_) + QStringLiteral(": soubor je neúplný");
}

QString PanelFileLines::BadNumber(int lineNumber) const {
    return QString::fromLatin1(file_) + QStringLiteral(": chybné číslo na řádku %1").arg(lineNumber);
}

QString PanelNumberLine(int value) { return numbers::PrintInteger(value); }
