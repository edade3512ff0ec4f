/*
 * Runs the station program named by ZOLT_BIN on a folder, optionally through a launcher command,
 * with the offscreen platform. With no event loop, QProcess learns of output and of the program's
 * end only when polled, so waits poll and then Collect() appends both streams to out_ and err_.
 * Pause and Resume track SIGSTOP in paused_, so Terminate can continue a stopped program.
 */
#include "support/StationProcess.h"
#include "support/PatientWait.h"
#include <QProcessEnvironment>
#include <csignal>
#include <sys/types.h>

StationProcess::StationProcess(const QString& folder, const QString& promptLog,
                               const QMap<QString, QString>& environment, const QStringList& launcher) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // An inherited ZOLT_PROMPT_LOG is dropped when none is given, so the program runs attended.
    if (promptLog.isEmpty()) env.remove("ZOLT_PROMPT_LOG");
    else env.insert("ZOLT_PROMPT_LOG", promptLog);
    // The caller's variables go in last and override inherited ones, QT_QPA_PLATFORM included.
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) env.insert(it.key(), it.value());
    process_.setProcessEnvironment(env);
    // With no launcher, command.first() is the ZOLT_BIN path itself.
    const QStringList command = launcher + QStringList{qEnvironmentVariable("ZOLT_BIN"), folder};
    process_.start(command.first(), command.mid(1));
}

StationProcess::~StationProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(-1);
    }
}

bool StationProcess::Running() {
    // A zero wait lets QProcess notice a program that has already ended.
    if (process_.state() != QProcess::NotRunning) process_.waitForFinished(0);
    return process_.state() != QProcess::NotRunning;
}

bool StationProcess::WaitRunning(int restLimitMs) {
    const bool running = WaitPatiently(
        [&] { return out_.contains("station running") || process_.state() == QProcess::NotRunning; }, restLimitMs,
        [&](int ms) {
            // Waiting for output serves as the pause between looks, so new output ends it early.
            process_.waitForReadyRead(ms);
            Collect();
        });
    Collect();
    return running && out_.contains("station running");
}

void StationProcess::Terminate() {
    process_.terminate();
    // A stopped program keeps SIGTERM pending until SIGCONT arrives.
    Resume();
}

void StationProcess::Pause() {
    if (process_.state() == QProcess::NotRunning || paused_) return;
    paused_ = ::kill(pid_t(process_.processId()), SIGSTOP) == 0;
}

void StationProcess::Resume() {
    if (!paused_) return;
    ::kill(pid_t(process_.processId()), SIGCONT);
    paused_ = false;
}

int StationProcess::Stop() {
    Terminate();
    return Finish();
}

int StationProcess::Finish() {
    // Qt's wait says false also for a program that Running() already saw end.
    if (!WaitForEnd(process_, EndRestLimitMs)) return -1;
    Collect();
    // -2 marks a crash, as opposed to a normal exit.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -2;
}

QByteArray StationProcess::Errors() {
    // Without an event loop QProcess takes in what the program wrote only when asked.
    Running();
    Collect();
    return err_;
}

void StationProcess::Collect() {
    out_ += process_.readAllStandardOutput();
    err_ += process_.readAllStandardError();
}
