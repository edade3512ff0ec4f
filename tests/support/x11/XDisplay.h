#pragma once
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryFile>

// An X server of the test's own (Xvfb) on the first free display number, reachable through
// its local socket only and open to every local user, so that a station started as another
// user can draw on it too; xdotool drives it. It ends with the object, its window manager
// (when asked for) first.
class XDisplay {
public:
    // Large enough for the station's biggest window beside its main window.
    static constexpr QSize StandardScreen{1280, 1024};
    // Without a window manager, as a bare X server runs; or with openbox, as an ordinary
    // desktop does: frames, title bar boxes and the focus it hands over.
    enum class Manager { None, Openbox };
    explicit XDisplay(QSize screen = StandardScreen, Manager manager = Manager::None);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    // The server answers; otherwise Problem() says why not.
    bool Running() const { return !name_.isEmpty(); }
    QString Problem() const { return problem_; }
    // ":<number>", as DISPLAY takes it.
    QString Name() const { return name_; }

private:
    static constexpr int EndRestLimitMs = 5000;
    bool WaitForDisplayNumber();
    // Starts openbox on the display; true once it manages the screen.
    bool StartManager();
    static void Stop(QProcess& process);
    QProcess server_, manager_;
    QTemporaryFile errors_;  // the server's own messages: a pipe nobody reads would fill and stop it
    QString name_, problem_;
};

// A test that needs an X display is skipped, saying why, where none can be started; it fails
// instead where ZOLT_REQUIRE_X_DISPLAY is set (scripts/test, which installs what it needs).
#define SKIP_WITHOUT_X_DISPLAY(display)                                                       \
    if (!(display).Running()) {                                                               \
        if (qEnvironmentVariableIsSet("ZOLT_REQUIRE_X_DISPLAY"))                              \
            FAIL() << "no X display: " << (display).Problem().toStdString();                  \
        else                                                                                  \
            GTEST_SKIP() << "no X display: " << (display).Problem().toStdString();            \
    }
