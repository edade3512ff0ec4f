#include "support/x11/ShownChildren.h"
#include "support/x11/DisplayedStation.h"
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {
constexpr int PollMs = 50;
QString ReportPath(const DisplayedStation& station) { return station.UserFolder() + QStringLiteral("/children.txt"); }
}  // namespace

std::optional<ShownChild> ShownChildren::Find(const QString& name) const {
    for (const ShownChild& child : children)
        if (child.name == name) return child;
    return std::nullopt;
}

void ReportChildWindows(DisplayedStation& station) {
    station.AddEnvironment(QStringLiteral("LD_PRELOAD"), qEnvironmentVariable("ZOLT_WINDOW_DRIVER"));
    station.AddEnvironment(QStringLiteral("ZOLT_DRIVER_CHILDREN"), ReportPath(station));
}

ShownChildren ReadShownChildren(const DisplayedStation& station) {
    ShownChildren shown;
    QFile file(ReportPath(station));
    if (!file.open(QIODevice::ReadOnly)) return shown;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 3 && f[0] == "restore") shown.restoreBox = QPoint(f[1].toInt(), f[2].toInt());
        if (f.size() != 10) continue;
        shown.children << ShownChild{QString::fromUtf8(f[0]), QString::fromLatin1(f[1]),
                                     QRect(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt()),
                                     QSize(f[6].toInt(), f[7].toInt()), QPoint(f[8].toInt(), f[9].toInt())};
    }
    return shown;
}

std::optional<ShownChildren> WaitForChildren(const DisplayedStation& station,
                                             const std::function<bool(const ShownChildren&)>& done, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    do {
        const ShownChildren shown = ReadShownChildren(station);
        if (done(shown)) return shown;
        QThread::msleep(PollMs);
    } while (waited.elapsed() < timeoutMs);
    return std::nullopt;
}
