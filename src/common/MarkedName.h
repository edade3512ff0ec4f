#pragma once
#include <QString>

// A name a file is written under before its rename over `name`: "<name><mark>" and six random
// letters or digits. One found again beside the name is known to be a write of ours that a kill
// or a power cut left, and can be removed without being opened.
class MarkedName {
public:
    explicit MarkedName(QString mark) : mark_(std::move(mark)) {}
    QString Make(const QString& name) const;
    // Whether `entry` is such a name of `name`; the name compared in `sensitivity`.
    bool IsOf(const QString& entry, const QString& name, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive) const;
    // The length of the name an entry marks, were it such a name.
    qsizetype OwnerLength(const QString& entry) const { return entry.size() - mark_.size() - Letters; }

private:
    static constexpr int Letters = 6;
    QString mark_;
};
