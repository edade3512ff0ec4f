#pragma once
// Station files for end-to-end tests: whole files in and out, and "DIDU.CFG" from rows.
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <gtest/gtest.h>
#include <cstdio>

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

// A request to the window driver preloaded into the station (its ZOLT_DRIVER_PRESS file). The
// driver takes and removes the file the moment it sees it, so it must never see it half made:
// a file seen between its creation and its write holds nothing, and the press would be lost.
// It is written beside and renamed into place.
inline void AskDriver(const QString& path, const QByteArray& steps) {
    const QString beside = path + QStringLiteral(".new");
    WriteAll(beside, steps);
    ASSERT_EQ(std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()), 0) << path.toStdString();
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

}  // namespace e2e
