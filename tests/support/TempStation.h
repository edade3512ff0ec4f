#pragma once
#include "shell/Station.h"
#include <QTemporaryDir>
#include <memory>

// A station on a fresh temporary folder with a hand-set clock and a scripted prompt.
struct TempStation {
    TempStation();
    QString File(const QString& name) const { return dir.filePath(name); }
    void WriteFile(const QString& name, const QByteArray& bytes) const;
    QByteArray ReadFile(const QString& name) const;

    QTemporaryDir dir;
    ManualClock clock;
    ScriptedPrompt prompt;
    std::unique_ptr<Station> station;
};
