#pragma once
// The station the file fuzz targets read into: a temporary folder, the clock held at one
// moment so dated texts come out the same on every run, and the Qt application the station's
// file code needs. A target keeps one for the whole run.
#include "common/Clock.h"
#include "common/Prompt.h"
#include "shell/Station.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

// An invariant of the target: when it does not hold, the run ends with what broke it.
inline void Check(bool ok, const char* target, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

struct FuzzStation {
    FuzzStation()
        : app(argc, argv),
          clock(QDateTime(QDate(2026, 12, 11), QTime(14, 3, 27))),
          station(folder.path(), clock, prompt) {}
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app;
    QTemporaryDir folder;
    ManualClock clock;
    ScriptedPrompt prompt;
    Station station;

    // Puts the bytes into the station file `file`; a file that cannot be written ends the run.
    void Put(const char* file, QByteArrayView bytes) {
        QFile f(station.folder.File(QString::fromLatin1(file)));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(bytes.data(), bytes.size());
    }
};

}  // namespace fuzzsupport
