#pragma once
#include "support/PatientWait.h"
#include <QProcess>
#include <QString>

// The demonstration station in `folder`, as the run command prepares it, by the same script.
inline bool PrepareDemoStation(const QString& folder) {
    QProcess script;
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(ZOLT_TEST_DATA "/../../scripts/demo-station"), folder});
    if (!WaitForEnd(script)) {
        script.kill();
        script.waitForFinished(-1);
        return false;
    }
    return script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}
