#include "support/StationProcess.h"
#include <QElapsedTimer>
#include <QProcessEnvironment>

StationProcess::StationProcess(const QString& folder, const QString& promptLog,
                               const QMap<QString, QString>& environment) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (promptLog.isEmpty()) env.remove("ZOLT_PROMPT_LOG");
    else env.insert("ZOLT_PROMPT_LOG", promptLog);
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) env.insert(it.key(), it.value());
    process_.setProcessEnvironment(env);
    process_.start(qEnvironmentVariable("ZOLT_BIN"), {folder});
}

StationProcess::~StationProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool StationProcess::WaitRunning(int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!out_.contains("station running")) {
        if (process_.state() == QProcess::NotRunning || t.elapsed() > timeoutMs) return false;
        process_.waitForReadyRead(200);
        Collect();
    }
    return true;
}

void StationProcess::Terminate() { process_.terminate(); }

int StationProcess::Stop() {
    process_.terminate();
    return Finish();
}

int StationProcess::Finish() {
    if (!process_.waitForFinished(60000)) return -1;
    Collect();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -2;
}

QByteArray StationProcess::Errors() {
    Collect();
    return err_;
}

void StationProcess::Collect() {
    out_ += process_.readAllStandardOutput();
    err_ += process_.readAllStandardError();
}
