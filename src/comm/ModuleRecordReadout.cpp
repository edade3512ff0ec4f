#include "comm/ModuleRecordReadout.h"
#include "comm/DataModuleCommands.h"
#include "comm/ProbeTransaction.h"
#include "comm/TransactionState.h"
#include "shell/Station.h"
#include <QCoreApplication>

namespace {

// Answer of one read-out exchange; empty or a result code when nothing was decoded.
bool Decoded(const QByteArray& answer) { return !answer.isEmpty() && !answer.startsWith("ERR"); }

bool Exchange(Station& station, const char* code, const QString& statusText, double p1,
              double p2, double p3, const QString& link, int port, qint16 address) {
    TransactionState& t = station.comm;
    t.FrameValues[1] = p1;
    t.FrameValues[2] = p2;
    t.FrameValues[3] = p3;
    QByteArray command = code;
    QByteArray answer;  // not AnswerBuffer: an answer the decoder did not write stays empty
    QString folder;
    ProbeTransaction(station, command, answer, address, statusText, port, link, folder);
    return Decoded(answer);
}

// The module's record time has no year: the current one, or the one before when the
// record's month is later than the current month.
QDateTime RecordTime(const DataModuleReplies::Clock& c, const QDate& today) {
    const int year = c.Month > today.month() ? today.year() - 1 : today.year();
    return QDateTime(QDate(year, c.Month, c.Day), QTime(c.Hour, c.Minute, c.Second));
}

}  // namespace

const QString CountText = QStringLiteral("Počet záznamů v modulu VASK.");

bool ModuleRecordReadout::ReadChannel(Station& station, const QString& link, int port,
                                      qint16 address, int channel, const HandOn& handOn,
                                      const std::function<void(int)>& beforeRecords,
                                      const std::function<bool()>& afterRecords) {
    Module& module = modules_[Key{link, port, address}];
    auto fail = [&module] {
        module.allHandedOn = false;
        return false;
    };
    if (!Exchange(station, "Zp_VASK", CountText, 0, 0, 1, link, port, address)) return fail();
    DataModuleReplies& vask = station.comm.Replies<DataModuleReplies>();
    const int count = vask.ModuleRecordCounts[address];
    // Channels that found different counts did not all read the same records.
    if (module.recordsRead >= 0 && module.recordsRead != count) fail();
    module.recordsRead = std::max(module.recordsRead, count);
    if (count > 0 && beforeRecords) beforeRecords(count);
    const QString timeText = QStringLiteral("Čas záznamu v modulu VASK.");
    const QString dataText = QStringLiteral("Data záznamu v modulu VASK. Kanál č.: %1").arg(channel);
    for (int r = 1; r <= count; ++r) {
        if (!Exchange(station, "Zt_VASK", timeText, r / 256, r % 256, 0, link, port, address))
            return fail();
        ModuleRecord record;
        record.Number = r;
        record.Time = RecordTime(vask.ModuleClock, station.clock.Now().date());
        record.MeasuringSeconds = vask.ModuleRecordSeconds;
        if (!record.Time.isValid()) return fail();
        if (!Exchange(station, "Zd_VASK", dataText, r / 256, r % 256, channel, link, port, address))
            return fail();
        record.Value = station.archive.RecordValue;
        if (!handOn(record)) return fail();
    }
    if (afterRecords && !afterRecords()) return fail();
    return true;
}

int ModuleRecordReadout::ClearReadModules(Station& station) {
    int cleared = 0;
    for (const auto& [key, module] : modules_) {
        // Pausing the cycle stops the clearing at once; the records stay and are read again.
        QCoreApplication::processEvents();
        if (station.cycle.CyclePaused) break;
        if (module.recordsRead <= 0 || !module.allHandedOn) continue;
        const auto& [link, port, address] = key;
        if (!Exchange(station, "Zp_VASK", CountText, 0, 0, 1, link, port, address) ||
            station.comm.Replies<DataModuleReplies>().ModuleRecordCounts[address] != module.recordsRead)
            continue;
        QByteArray command = "R_VASK";
        QByteArray answer;
        QString folder;
        ProbeTransaction(station, command, answer, address,
                         QStringLiteral("Nulování záznamů v VASK modulech."), port, link, folder);
        if (Decoded(answer)) ++cleared;
    }
    modules_.clear();
    return cleared;
}
