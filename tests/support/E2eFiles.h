#pragma once
// Station files for end-to-end tests: whole files in and out, and "DIDU.CFG" from rows.
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace e2e {

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// One configuration grid row: the 17 columns of DIDU.CFG.
struct Row {
    QByteArray type, address = "1", unit = "nSv/h", rangeMin = "0", rangeMax = "100000";
    QByteArray alarm1 = "100", alarm2 = "200", alarm3 = "300", name, configuration;
    QByteArray connection, active = "ANO", emailSignal = "Ne / Ne";
    QByteArray normalPeriod = "300", alarmPeriod = "60";
    QByteArray Lines() const {
        const QByteArray cells[17] = {type,   address, normalPeriod, alarmPeriod, unit, rangeMin,
                                      rangeMax, alarm1, alarm2, alarm3,     "",         name,
                                      configuration, connection, active, emailSignal, "0"};
        QByteArray out;
        for (const QByteArray& c : cells) out += c + "\r\n";
        return out;
    }
};

inline QByteArray ProbeConfig(const QMap<int, Row>& rows, int timeoutMs, int period) {
    QByteArray out;
    for (int slot = 1; slot <= 65; ++slot)
        out += rows.contains(slot) ? rows[slot].Lines() : QByteArray("\r\n").repeated(17);
    out += QByteArray::number(timeoutMs) + "\r\n" + QByteArray::number(period) + "\r\n";
    return out;
}

// The demonstration station as the run command prepares it, by the same script.
inline bool PrepareDemoStation(const QString& folder) {
    QProcess script;
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(ZOLT_TEST_DATA "/../../scripts/demo-station"), folder});
    return script.waitForFinished(60000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

}  // namespace e2e
