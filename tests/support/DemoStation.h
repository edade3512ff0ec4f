#pragma once
#include <QProcess>
#include <QString>

// The demonstration station in `folder`, as the run command prepares it, by the same script.
inline bool PrepareDemoStation(const QString& folder) {
    QProcess script;
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(ZOLT_TEST_DATA "/../../scripts/demo-station"), folder});
    return script.waitForFinished(60000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}
