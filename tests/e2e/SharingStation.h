#pragma once
// A station folder whose probes record every cycle and whose data go into a shared folder.
#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include "support/SlowShare.h"
#include <QDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace e2e {

// Probes 1..probes of simulated values, far from their alarms, each storing a record every
// `period` seconds; the station publishing into `share`.
inline void WriteSharingStation(const QString& folder, int probes, int period, const QString& share) {
    QMap<int, Row> rows;
    for (int slot = 1; slot <= probes; ++slot)
        rows[slot] = Row{.type = "TRV3D", .alarm1 = "1000", .alarm2 = "2000", .alarm3 = "3000",
                         .name = "Areal " + QByteArray::number(slot), .connection = "RANDOM",
                         .normalPeriod = QByteArray::number(period)};
    const QDir station(folder);
    WriteAll(station.filePath("DIDU.CFG"), ProbeConfig(rows, 300, period));
    WriteAll(station.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");
    WriteAll(station.filePath("CESTY.CFG"), share.toUtf8() + "\r\n 1 \r\n");
}

// Waits until `reached` says so, looking every tenth of a second; false once the test's
// processes rested limitMs without it (PatientWait), so that a fault still ends the test.
inline bool Reached(const std::function<bool()>& reached, int limitMs = 120000) {
    return WaitPatiently(reached, limitMs, {}, 100);
}

}  // namespace e2e
