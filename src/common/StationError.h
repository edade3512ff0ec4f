#pragma once
#include <QString>
#include <stdexcept>

// A failure the station itself throws, its text already in the station's words for the screen.
// Whatever else a catch-all meets comes from a library and is said through
// systemerror::OfException, its English kept in the log.
class StationError : public std::runtime_error {
public:
    explicit StationError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    QString Text() const { return text_; }

private:
    QString text_;
};
