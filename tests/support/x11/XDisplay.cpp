#include "support/x11/XDisplay.h"
#include "support/PatientWait.h"
#include "support/x11/XlibWindows.h"
#include <QProcessEnvironment>
#include <QStandardPaths>

XDisplay::XDisplay(QSize screen, Manager manager) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        problem_ = QStringLiteral("Xvfb or xdotool is not installed (scripts/setup installs both)");
        return;
    }
    // -displayfd: the server takes the first free number and writes it once it accepts
    // connections. -noreset: the server outlives the station's and the tools' connections.
    // Only its abstract local socket, no lock file: a server killed with its test (the test's
    // time limit) leaves nothing in the temporary folder, and the socket goes with it. -r: no
    // key repeats, which a key held past the repeat delay gives: xdotool's release of a key comes
    // late on a busy machine.
    if (errors_.open()) server_.setStandardErrorFile(errors_.fileName());
    server_.setProgram(program);
    server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-nolisten"), QStringLiteral("unix"),
                          QStringLiteral("-nolock"), QStringLiteral("-r"), QStringLiteral("-ac"), QStringLiteral("-noreset"),
                          QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
    server_.start();
    if (!WaitForDisplayNumber() && problem_.isEmpty())
        problem_ = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(errors_.readAll());
    if (Running() && manager == Manager::Openbox && !StartManager()) name_.clear();
}

XDisplay::~XDisplay() {
    Stop(manager_);
    Stop(server_);
}

void XDisplay::Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!WaitForEnd(process, EndRestLimitMs)) process.kill();
    process.waitForFinished(-1);
}

// openbox sets _NET_SUPPORTING_WM_CHECK on the root window once it manages the screen: from
// then on, every window shown is framed by it.
bool XDisplay::StartManager() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (program.isEmpty()) {
        problem_ = QStringLiteral("openbox is not installed (scripts/setup installs it)");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name_);
    manager_.setProcessEnvironment(env);
    manager_.setStandardOutputFile(QProcess::nullDevice());
    manager_.setStandardErrorFile(QProcess::nullDevice());
    manager_.start(program, {QStringLiteral("--sm-disable")});
    const auto managing = [&] { return xlib::WindowManagerRuns(name_); };
    if (WaitPatiently([&] { return manager_.state() == QProcess::NotRunning || managing(); }, EndRestLimitMs * 2, {}, 50) &&
        manager_.state() != QProcess::NotRunning)
        return true;
    problem_ = QStringLiteral("openbox did not take the screen");
    return false;
}

bool XDisplay::WaitForDisplayNumber() {
    QByteArray out;
    if (!WaitForOutput(server_, out, [&] { return out.contains('\n'); })) return false;
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
        problem_ = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(out);
        return false;
    }
    name_ = QStringLiteral(":%1").arg(number);
    return true;
}
