#include "shell/BrowserProcess.h"
#include "common/SystemErrorText.h"
#include <QDir>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
// How long the browser may take to close its window once its input has ended.
constexpr int CloseWaitMs = 5000;

// Runs in the browser's process before its program starts. A browser that hangs before its
// window appears never reads the end of its input, and every end of the station leaves at
// once: the kernel ends the browser when the station's process goes, however it goes (its own
// end, a signal, SIGKILL).
void EndWithStation(pid_t station) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The station may have gone before the line above took effect.
    if (::getppid() != station) ::_exit(127);
}
}  // namespace

BrowserProcess::BrowserProcess(QString program, Report report, QObject* parent)
    : QObject(parent), program_(std::move(program)), report_(std::move(report)) {
    // What the engine says about a failure goes where the station's own notices go.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setChildProcessModifier([station = ::getpid()] { EndWithStation(station); });
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) report_(StartFailureText(systemerror::OfSystemText(process_.errorString())));
    });
    connect(&process_, &QProcess::finished, this, &BrowserProcess::Finished);
}

BrowserProcess::~BrowserProcess() {
    process_.disconnect(this);
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    if (process_.waitForFinished(CloseWaitMs)) return;
    process_.kill();
    process_.waitForFinished(CloseWaitMs);
}

void BrowserProcess::Show() {
    switch (process_.state()) {
    case QProcess::Running: process_.write(QByteArray(ShowLine) + '\n'); return;
    case QProcess::Starting: return;  // its window is about to open
    case QProcess::NotRunning: process_.start(program_, {}); return;
    }
}

void BrowserProcess::Finished(int exitCode, QProcess::ExitStatus status) {
    if (status == QProcess::CrashExit) report_(CrashText());
    else if (exitCode != 0) report_(ExitFailureText(exitCode));
}

QString BrowserProcess::ProgramBeside(const QString& stationProgramFolder) {
    return QDir(stationProgramFolder).filePath(QStringLiteral("zolt-browser"));
}

QString BrowserProcess::StartFailureText(const QString& why) {
    return QStringLiteral("Prohlížeč nelze spustit: ") + why;
}

QString BrowserProcess::ExitFailureText(int exitCode) {
    return QStringLiteral("Prohlížeč skončil s chybou (kód %1).").arg(exitCode);
}

QString BrowserProcess::CrashText() { return QStringLiteral("Prohlížeč byl nečekaně ukončen."); }
