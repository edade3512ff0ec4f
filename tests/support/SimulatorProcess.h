#pragma once
// The device simulator (ZOLT_SIM_BIN) as a process, set up by a script; with verbose on it
// reports every request on its error output. Its waits go on while the test's processes are
// at work and give up once they rested the limit (PatientWait).
#include "support/AheadOfTheLoad.h"
#include "support/PatientWait.h"
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <unistd.h>

namespace e2e {

class Simulator {
public:
    explicit Simulator(const QString& scriptPath, bool verbose = false) {
        // The simulated devices stand for devices on lines of their own, which answer within
        // the station's time-out however busy this machine is: the simulator runs ahead of the
        // load where the user may give it that priority (AheadOfTheLoad).
        if (AheadOfTheLoad::SayOnceWhereRefused())
            process_.setChildProcessModifier([] { AheadOfTheLoad::PutThisThreadAhead(); });
        process_.start(qEnvironmentVariable("ZOLT_SIM_BIN"),
                       verbose ? QStringList{QStringLiteral("-v"), scriptPath} : QStringList{scriptPath});
    }
    ~Simulator() { End(); }
    // The port of the UDP line, once the simulator says it is ready; 0 on failure.
    int WaitReady(const QString& line) {
        WaitForOutput(process_, out_, [&] { return out_.contains("ready\n"); });
        const QRegularExpression where(QStringLiteral("line %1 udp 127\\.0\\.0\\.2 (\\d+)").arg(line));
        const auto match = where.match(QString::fromLatin1(out_));
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    }
    QByteArray Output() const { return out_; }
    // The terminal a pty line's COM symlink leads to, as the ready simulator reported it;
    // empty when there is no such line.
    QString PtySlave(const QString& line) const {
        const QRegularExpression where(QStringLiteral("line %1 pty \\S+ (/dev/\\S+)\n").arg(line));
        const auto match = where.match(QString::fromLocal8Bit(out_));
        return match.hasMatch() ? match.captured(1) : QString();
    }
    // The pty line's terminal becomes the user's, so that a station running as that user can
    // open its COM port: a new terminal belongs to whoever opened it, with no write access
    // for others. Only the owner changes; the terminal's group stays. (A stale lock file under
    // the terminal's number, which such a user could not remove from the sticky lock folder,
    // the simulator removed as it took the terminal.)
    bool GiveSerialLineTo(const QString& line, unsigned uid) const {
        const QString slave = PtySlave(line);
        return !slave.isEmpty() && ::chown(QFile::encodeName(slave).constData(), uid, gid_t(-1)) == 0;
    }
    // Runs one more script line while the simulator serves ("fault net 5 * silence"); true
    // once the simulator took it.
    bool Send(const QByteArray& line) {
        const qsizetype from = out_.size();
        process_.write(line + '\n');
        const auto answered = [&] { return out_.mid(from).contains("ok\n") || out_.mid(from).contains("error:"); };
        return WaitForOutput(process_, out_, answered) && out_.mid(from).contains("ok\n");
    }
    // Ends the simulator and returns all it reported on its error output (requests, with
    // verbose).
    QByteArray Finish() {
        End();
        err_ += process_.readAllStandardError();
        return err_;
    }

private:
    // SIGTERM, and SIGKILL once the test's processes rested a while without its end.
    void End() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!WaitForEnd(process_, EndRestLimitMs)) process_.kill();
        process_.waitForFinished(-1);
    }
    static constexpr int EndRestLimitMs = 5000;

    QProcess process_;
    QByteArray out_, err_;
};

// The requests the devices took, in order, from the simulator's request log ("requestlog"
// in its script), as "<address> <code> <body in hex>".
inline QStringList ReceivedRequests(const QString& requestLog) {
    QFile file(requestLog);
    QStringList out;
    if (!file.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 4) out << QString::fromLatin1(f[1] + ' ' + f[2] + ' ' + f[3]);
    }
    return out;
}

}  // namespace e2e
