#include "support/x11/ShownChildren.h"
#include "support/x11/DisplayedStation.h"
#include "support/PatientWait.h"
#include <QFile>
#include <algorithm>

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

void ReportTexts(DisplayedStation& station, const QStringList& windows) {
    station.AddEnvironment(QStringLiteral("ZOLT_DRIVER_TEXTS"), windows.join(u','));
}

namespace {
QRect RectAt(const QList<QByteArray>& f, int first) {
    return QRect(f[first].toInt(), f[first + 1].toInt(), f[first + 2].toInt(), f[first + 3].toInt());
}

// A text as the driver writes it on one line: its line breaks and backslashes escaped.
QString Unescaped(const QByteArray& escaped) {
    QByteArray text;
    for (qsizetype i = 0; i < escaped.size(); ++i)
        if (escaped[i] == '\\' && i + 1 < escaped.size()) text += escaped[++i] == 'n' ? '\n' : escaped[i];
        else text += escaped[i];
    return QString::fromUtf8(text);
}

// The line's fields as the window driver writes them (support/windowdriver).
void ReadLine(const QByteArray& line, ShownChildren& shown) {
    const QList<QByteArray> f = line.split(' ');
    const QByteArray& kind = f[0];
    if (kind == "text" && f.size() >= 3) {
        // The text is the rest of the line.
        shown.texts.insert(QString::fromUtf8(f[1] + '/' + f[2]),
                           Unescaped(line.mid(5 + f[1].size() + 1 + f[2].size() + 1)));
    } else if (kind == "seen") {
        shown.bannersSeen << Unescaped(line.mid(5));
    } else if (kind == "focus" && f.size() >= 3) {
        // The text is the rest of the line, blanks and all.
        const qsizetype textAt = 6 + f[1].size() + 1 + f[2].size() + 1;
        shown.focus = ShownFocus{QString::fromUtf8(f[1]), f[2].toInt(), QString::fromUtf8(line.mid(textAt))};
    } else if (kind == "menu" && f.size() == 2) {
        shown.menus << QString::fromUtf8(f[1]);
    } else if (kind == "item" && f.size() == 3) {
        shown.items.insert(QString::fromUtf8(f[1]), f[2] == "1");
    } else if (kind == "minimised" && f.size() == 2) {
        shown.minimisedSeen << QString::fromUtf8(f[1]);
    } else if (kind == "ticked" && f.size() == 2) {
        shown.ticked << QString::fromUtf8(f[1]);
    } else if (kind == "restore" && f.size() == 3) {
        shown.restoreBox = QPoint(f[1].toInt(), f[2].toInt());
    } else if (kind == "banner" && f.size() >= 5) {
        shown.banner = RectAt(f, 1);
        shown.bannerText = QString::fromUtf8(f.mid(5).join(' '));
    } else if (f.size() == 5 && (kind == "area" || kind == "hscroll" || kind == "vscroll")) {
        std::optional<QRect>& place = kind == "area" ? shown.area : kind == "hscroll" ? shown.hscroll : shown.vscroll;
        place = RectAt(f, 1);
    } else if (kind == "button" && f.size() == 7) {
        for (ShownChild& child : shown.children)
            if (child.name == QString::fromUtf8(f[1])) child.buttons.insert(QString::fromUtf8(f[2]), RectAt(f, 3));
    } else if (f.size() == 14) {
        shown.children << ShownChild{QString::fromUtf8(f[0]), QString::fromLatin1(f[1]), RectAt(f, 2),
                                     QSize(f[6].toInt(), f[7].toInt()), QPoint(f[8].toInt(), f[9].toInt()),
                                     QPoint(f[10].toInt(), f[11].toInt()), QPoint(f[12].toInt(), f[13].toInt()), {}};
    }
}

// The driver writes the report again at its next poll once it is gone: taking it away asks for
// one made after this moment. It is written beside and renamed, so it is read whole. Nothing
// when the station wrote none in time (a station that hangs shows nothing new).
std::optional<ShownChildren> FreshReport(const DisplayedStation& station, int timeoutMs) {
    QFile file(ReportPath(station));
    file.remove();
    if (!WaitPatiently([&] { return file.exists(); }, timeoutMs, {}, PollMs)) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    ShownChildren shown;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty()) ReadLine(line, shown);
    return shown;
}
}  // namespace

ShownChildren ReadShownChildren(const DisplayedStation& station, int timeoutMs) {
    return FreshReport(station, timeoutMs).value_or(ShownChildren{});
}

std::optional<ShownChildren> WaitForChildren(const DisplayedStation& station,
                                             const std::function<bool(const ShownChildren&)>& done, int timeoutMs) {
    PatientWait wait(timeoutMs, PollMs);
    do {
        const auto shown = FreshReport(station, timeoutMs);
        if (!shown) return std::nullopt;  // the station wrote none while its processes rested the limit
        if (done(*shown)) return shown;
    } while (wait.Poll());
    return std::nullopt;
}
