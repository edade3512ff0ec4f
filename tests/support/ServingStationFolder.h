#pragma once
// The folder of another station that serves probes to this one, as that station leaves it:
// its probe configuration (support/OtherStationFolders.h) and its current-data file written
// by its own cycle's writer, slot p holding values[p] with status `status` (measured, below
// limit 1, unless told). Its data period is an hour unless told, so that a stamp written once
// is not seen as a server that stopped (three of its periods) while a test looks.
#include "comm/FileLink.h"
#include "common/StationFolder.h"
#include "cycle/CurrentDataLine.h"
#include "shell/Station.h"
#include "support/OtherStationFolders.h"
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <array>

inline void WriteServingStation(const QString& folder, const QMap<int, double>& values,
                                const QDateTime& stamp = QDateTime::currentDateTime(), QChar status = u'M',
                                double dataPeriod = 3600) {
    WriteTaggedStationConfig(folder, QStringLiteral("S"), dataPeriod);
    std::array<double, 64> published{};
    for (auto it = values.begin(); it != values.end(); ++it) published[size_t(it.key() - 1)] = it.value();
    const QString line = currentdata::CurrentDataLine(stamp, QString(64, status), published);
    QString error;
    ASSERT_TRUE(currentdata::WriteCurrentDataFile(StationFolder(folder), line, &error)) << error.toStdString();
}

// A probe configuration file (DIDU.CFG) whose slot `slot` holds a probe of `type` in `unit`
// that the station in `folder` serves from its slot `servedSlot` (01..64, at the end of the
// configuration cell); the rest of the file as it was.
inline QByteArray WithServedProbe(const QByteArray& config, int slot, const QByteArray& type,
                                  const QByteArray& unit, const QString& folder, int servedSlot) {
    QList<QByteArray> lines = config.split('\n');
    const qsizetype first = qsizetype(slot - 1) * 17;  // 17 lines a probe
    if (lines.size() < first + 17) return config;
    lines[first] = type + '\r';
    lines[first + 4] = unit + '\r';
    lines[first + 12] = type + " - FILE:K" + QByteArray::number(servedSlot).rightJustified(2, '0') + '\r';
    lines[first + 13] = "FILE:" + QFile::encodeName(folder) + '\r';
    return lines.join('\n');
}

// `station` has seen the server in `folder` publish before the stamp `next` a test writes there
// next: a line stamped `beforeS` (a minute unless told) before it is read first, as the file link reads it, so that the
// test's stamp is seen to move (a first stamp gives no value). Read outside a cycle, it leaves
// no record; the file is overwritten by the test's next.
inline void SeenToPublish(Station& station, const QString& folder, const QDateTime& next, qint64 beforeS = 60) {
    const QString line = currentdata::CurrentDataLine(next.addSecs(-beforeS), QString(64, u'M'), {});
    QString error;
    ASSERT_TRUE(currentdata::WriteCurrentDataFile(StationFolder(folder), line, &error)) << error.toStdString();
    float value = 0;
    QByteArray status;
    // The folder's reader may be kept from running on a busy machine: waited for generously.
    const float timeout = station.comm.AnswerTimeout;
    station.comm.AnswerTimeout = 60000;
    comm::ReadRemoteValue(station, StationFolder::FindWhateverStands(folder, QStringLiteral("DIDU.AKT")), 1, value,
                          status);
    station.comm.AnswerTimeout = timeout;
}
