#pragma once
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

// The real station program (ZOLT_BIN) on a station folder, offscreen and unattended: its
// questions go to the prompt log instead of a window. Without a prompt log it is attended:
// a question or message then waits for a click nobody gives. A program still running at
// the end is killed. Its waits go on while the test's processes are at work, however long a
// busy machine makes that, and give up once they rested the limit (PatientWait).
class StationProcess {
public:
    // environment: variables set for the program beside the inherited ones (QT_QPA_PLATFORM
    // and DISPLAY put it on a screen). launcher: a command the program is started through, its
    // arguments before the program's, e.g. one that runs it as another user.
    StationProcess(const QString& folder, const QString& promptLog,
                   const QMap<QString, QString>& environment = {}, const QStringList& launcher = {});
    ~StationProcess();
    // Looks whether the program has ended meanwhile: without an event loop QProcess learns it
    // only when asked.
    bool Running();
    // Waits until the start-up has finished (the program says so on its output); false when
    // the program ended, or rested the limit, first.
    bool WaitRunning(int restLimitMs = StartRestLimitMs);
    // SIGTERM: the unload road without its question. The exit code, -1 when the program did
    // not end before the test's processes rested a minute, -2 when it crashed.
    int Stop();
    // SIGTERM without waiting for the end (a first stop, followed by another while it is under way).
    // A paused program is resumed to hear it.
    void Terminate();
    // SIGSTOP: the program stands still wherever it is, as on a machine that froze, until
    // Resume (SIGCONT).
    void Pause();
    void Resume();
    // Waits for the program to end by itself; the same results as Stop().
    int Finish();
    // Everything the program has written to its error output so far.
    QByteArray Errors();

    static constexpr int StartRestLimitMs = 60000;
    static constexpr int EndRestLimitMs = 60000;

private:
    void Collect();
    QProcess process_;
    QByteArray out_, err_;
    bool paused_ = false;
};
