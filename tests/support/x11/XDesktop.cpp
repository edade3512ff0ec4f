#include "support/x11/XDesktop.h"
#include "support/x11/XlibWindows.h"
#include <QDir>
#include "support/PatientWait.h"
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>

namespace {
constexpr int PollMs = 50;
constexpr int ToolRestLimitMs = 10000;
constexpr int KeyDelayMs = 40;  // lets a menu open before the next key moves in it
// A window is drawn in parts: its picture is taken once two looks this far apart agree.
constexpr int StillMs = 150;
// A window not yet drawn shows what lay beneath it, and that can change a little on its own:
// the button whose click opened the window takes the focus frame, a caret blinks. A window's
// own drawing changes far more of what it covers.
constexpr double DrawnShare = 0.02;

// Waits until `done` says yes, at most until the test's processes rested timeoutMs.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs, int pollMs = PollMs) {
    return WaitPatiently(done, timeoutMs, {}, pollMs);
}
// A window the server filled with its background and the program has not drawn yet.
bool OneColour(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (line[x] != first) return false;
    }
    return true;
}
}  // namespace

bool XDesktop::Xdotool(const QStringList& arguments, QByteArray* output) const {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!WaitForEnd(tool, ToolRestLimitMs)) {
        tool.kill();
        tool.waitForFinished(-1);
        return false;
    }
    if (output) *output = tool.readAllStandardOutput();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QList<XWindow> XDesktop::Windows(const QString& title) const {
    return Windows(QRegularExpression(QRegularExpression::escape(title)));
}

QList<XWindow> XDesktop::Windows(const QRegularExpression& pattern) const {
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern.pattern()));
    QList<XWindow> windows;
    for (const xlib::ShownWindow& w : xlib::ShownWindows(display_))
        if (whole.match(w.title).hasMatch()) windows << w.id;
    return windows;
}

XWindow XDesktop::Topmost(const QRegularExpression& pattern) const {
    const QList<XWindow> windows = Windows(pattern);
    return windows.isEmpty() ? 0 : windows.last();
}

XWindow XDesktop::WaitForWindow(const QString& title, int timeoutMs) const {
    return WaitForWindow(QRegularExpression(QRegularExpression::escape(title)), timeoutMs);
}

XWindow XDesktop::WaitForWindow(const QRegularExpression& pattern, int timeoutMs) const {
    XWindow found = 0;
    WaitUntil(
        [&] {
            found = Topmost(pattern);
            return found != 0;
        },
        timeoutMs);
    return found;
}

bool XDesktop::WaitUntilGone(XWindow window, int timeoutMs) const {
    return WaitUntil(
        [&] {
            const QList<xlib::ShownWindow> shown = xlib::ShownWindows(display_);
            return std::none_of(shown.begin(), shown.end(), [&](const xlib::ShownWindow& w) { return w.id == window; });
        },
        timeoutMs);
}

QRect XDesktop::Place(XWindow window) const { return xlib::Geometry(display_, window); }

QRect XDesktop::Frame(XWindow window) const { return xlib::FrameGeometry(display_, window); }

QList<QByteArray> XDesktop::AllowedActions(XWindow window) const {
    return xlib::AtomsOf(display_, window, "_NET_WM_ALLOWED_ACTIONS");
}

QList<long> XDesktop::MotifHints(XWindow window) const { return xlib::Values32(display_, window, "_MOTIF_WM_HINTS"); }

bool XDesktop::HasWindowManager() const { return xlib::WindowManagerRuns(display_); }

XWindow XDesktop::Focused() const {
    QByteArray out;
    return Xdotool({QStringLiteral("getwindowfocus")}, &out) ? out.trimmed().toULongLong() : 0;
}

bool XDesktop::KeysWhereTheKeyboardIs(const QStringList& keys) const {
    return Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(KeyDelayMs)} + keys);
}

bool XDesktop::Minimise(XWindow window) const {
    return Xdotool({QStringLiteral("windowminimize"), QString::number(window)});
}

QStringList XDesktop::ShownTitles() const {
    QStringList titles;
    for (const xlib::ShownWindow& w : xlib::ShownWindows(display_)) titles << w.title;
    return titles;
}

// Without a window manager nobody moves the keyboard to a window: it is given directly.
bool XDesktop::Keys(XWindow window, const QStringList& keys) const {
    return Xdotool(QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window),
                               QStringLiteral("key"), QStringLiteral("--delay"), QString::number(KeyDelayMs)} +
                   keys);
}

bool XDesktop::MenuKeys(XWindow window, const QStringList& keys, const QList<XWindow>& shownBefore,
                        int timeoutMs) const {
    // The menus the walk has open: a pop-up opened before it, then each menu its keys open.
    QList<XWindow> opened;
    for (XWindow id : ShownIds())
        if (!shownBefore.contains(id)) opened << id;
    QStringList batch;
    for (const QString& key : keys) {
        batch << key;
        if (key != QLatin1String("alt+s") && key != QLatin1String("Right")) continue;
        const QList<XWindow> before = ShownIds();
        if (!Keys(window, batch)) return false;
        const QList<XWindow> shown = WaitForNewWindows(before, timeoutMs);
        if (shown.isEmpty()) return false;
        opened << shown;
        batch.clear();
    }
    if (batch.isEmpty()) return true;
    // A menu closes as its item is chosen, before the item acts; the program takes its next
    // event only once the item's work returned. So once the menus the walk opened are gone,
    // everything after sees what the item did.
    return Keys(window, batch) && WaitUntil(
                                      [&] {
                                          const QList<XWindow> now = ShownIds();
                                          return std::none_of(opened.begin(), opened.end(),
                                                              [&](XWindow menu) { return now.contains(menu); });
                                      },
                                      timeoutMs);
}

bool XDesktop::PopUpClick(XWindow window, QPoint at, int timeoutMs) const {
    const QList<XWindow> before = ShownIds();
    return Click(window, at, Qt::RightButton) && !WaitForNewWindows(before, timeoutMs).isEmpty();
}

QList<XWindow> XDesktop::ShownIds() const {
    QList<XWindow> ids;
    for (const xlib::ShownWindow& shown : xlib::ShownWindows(display_)) ids << shown.id;
    return ids;
}

// A key that moves to the next menu closes one menu and then opens another: a busy program
// may be seen between the two, with the old one gone and the new one not yet shown.
QList<XWindow> XDesktop::WaitForNewWindows(const QList<XWindow>& before, int timeoutMs) const {
    QList<XWindow> shown;
    WaitUntil(
        [&] {
            shown.clear();
            for (XWindow id : ShownIds())
                if (!before.contains(id)) shown << id;
            return !shown.isEmpty();
        },
        timeoutMs);
    return shown;
}

bool XDesktop::Type(XWindow window, const QString& text) const {
    return Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window),
                    QStringLiteral("type"), QStringLiteral("--delay"), QString::number(KeyDelayMs), text});
}

bool XDesktop::Click(XWindow window, QPoint at, Qt::MouseButton button) const {
    const int number = button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
    return Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                    QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                    QString::number(number)});
}

bool XDesktop::RequestClose(XWindow window) const { return xlib::RequestClose(display_, window); }

QImage XDesktop::Capture(XWindow window) const { return xlib::Picture(display_, window); }

QImage XDesktop::CaptureScreen() const { return xlib::ScreenPicture(display_); }

QImage XDesktop::WaitForChange(XWindow window, const QImage& before, double share, int timeoutMs) const {
    return WaitUntilStill(window, timeoutMs, [&](const QImage& now) {
        return ChangedShare(before, now, StatusLineRows) >= share;
    });
}

QImage XDesktop::WaitUntilDrawn(XWindow window, const QImage& screenBefore, int timeoutMs) const {
    return WaitUntilStill(window, timeoutMs, [&](const QImage& now) { return Drawn(window, now, screenBefore); });
}

QImage XDesktop::WaitUntilDrawn(const QString& title, const QImage& screenBefore, int timeoutMs) const {
    const QRegularExpression pattern(QRegularExpression::escape(title));
    return WaitUntilStill([&] { return Topmost(pattern); }, timeoutMs,
                          [&](XWindow window, const QImage& now) { return Drawn(window, now, screenBefore); });
}

bool XDesktop::Drawn(XWindow window, const QImage& now, const QImage& screenBefore) const {
    const QRect place = Place(window);
    return !place.isEmpty() && ChangedShare(screenBefore.copy(place), now) >= DrawnShare && !OneColour(now);
}

QImage XDesktop::WaitUntilStill(XWindow window, int timeoutMs, const std::function<bool(const QImage&)>& ready) const {
    return WaitUntilStill([window] { return window; }, timeoutMs,
                          [&](XWindow, const QImage& now) { return ready(now); });
}

QImage XDesktop::WaitUntilStill(const std::function<XWindow()>& find, int timeoutMs,
                                const std::function<bool(XWindow, const QImage&)>& ready) const {
    XWindow window = 0;
    QImage last, now;
    const bool still = WaitUntil(
        [&] {
            const XWindow found = find();
            // A window made anew is looked at from its first picture.
            if (found != window) now = QImage();
            window = found;
            last = now;
            now = window ? Capture(window) : QImage();
            if (now.isNull() || !ready(window, now)) return false;
            return !last.isNull() && ChangedShare(last, now, StatusLineRows) == 0;
        },
        timeoutMs, StillMs);
    return still ? now : QImage();
}

bool XDesktop::SavePicture(const QImage& picture, const QString& name) {
    const QString dir = QStringLiteral(ZOLT_SCREENS_DIR);
    QDir().mkpath(dir);
    return !picture.isNull() && picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

double ChangedShare(const QImage& a, const QImage& b, int leftOut) {
    if (a.size() != b.size() || a.isNull()) return 1;
    const int rows = std::max(0, a.height() - leftOut);
    if (rows == 0) return 0;
    const QImage left = a.convertToFormat(QImage::Format_RGB32), right = b.convertToFormat(QImage::Format_RGB32);
    qint64 changed = 0;
    for (int y = 0; y < rows; ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) changed += l[x] != r[x];
    }
    return double(changed) / (double(rows) * a.width());
}

double InkShare(const QImage& picture, const QRect& area) {
    const QRect inside = area.intersected(picture.rect());
    if (inside.isEmpty()) return 0;
    const QImage grey = picture.copy(inside).convertToFormat(QImage::Format_Grayscale8);
    qint64 dark = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) dark += line[x] < 128;
    }
    return double(dark) / (double(grey.width()) * grey.height());
}
