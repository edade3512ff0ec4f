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
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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

// `station` reads the server's stamp in `folder` once, as the file link reads it, outside a
// cycle (no record): the stamp the server writes next is then seen to move (a first stamp gives
// no value).
inline void SeenOnce(Station& station, const QString& folder) {
    float value = 0;
    QByteArray status;
    // The folder's reader may be kept from running on a busy machine: waited for generously.
    const float timeout = station.comm.AnswerTimeout;
    station.comm.AnswerTimeout = 60000;
    comm::ReadRemoteValue(station, StationFolder::FindWhateverStands(folder, QStringLiteral("DIDU.AKT")), 1, value,
                          status);
    station.comm.AnswerTimeout = timeout;
}

// `station` has seen the server in `folder` publish before the stamp `next` a test writes there
// next: a line stamped `beforeS` (a minute unless told) before it is read once (SeenOnce). The
// file is overwritten by the test's next.
inline void SeenToPublish(Station& station, const QString& folder, const QDateTime& next, qint64 beforeS = 60) {
    const QString line = currentdata::CurrentDataLine(next.addSecs(-beforeS), QString(64, u'M'), {});
    QString error;
    ASSERT_TRUE(currentdata::WriteCurrentDataFile(StationFolder(folder), line, &error)) << error.toStdString();
    SeenOnce(station, folder);
}

// A serving station that goes on publishing, as a live one does, for a station in a process of
// its own: its configuration written once, then its current data (slot p holding values[p],
// measured) written anew with the time of writing every `everyMs`, in a thread of its own, until
// it is destroyed. A stamp that stood still would give no value: a first stamp is never fresh.
class LiveServingStation {
public:
    LiveServingStation(const QString& folder, const QMap<int, double>& values, int everyMs = 200)
        : folder_(folder), values_(values) {
        WriteServingStation(folder_, values_);
        writer_ = std::thread([this, everyMs] {
            std::unique_lock lock(mutex_);
            while (!stop_.wait_for(lock, std::chrono::milliseconds(everyMs), [this] { return stopping_; })) Publish();
        });
    }
    ~LiveServingStation() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        writer_.join();
    }
    LiveServingStation(const LiveServingStation&) = delete;
    LiveServingStation& operator=(const LiveServingStation&) = delete;

private:
    void Publish() const {
        std::array<double, 64> published{};
        for (auto it = values_.begin(); it != values_.end(); ++it) published[size_t(it.key() - 1)] = it.value();
        const QString line = currentdata::CurrentDataLine(QDateTime::currentDateTime(), QString(64, u'M'), published);
        currentdata::WriteCurrentDataFile(StationFolder(folder_), line, nullptr);
    }
    const QString folder_;
    const QMap<int, double> values_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread writer_;
};
