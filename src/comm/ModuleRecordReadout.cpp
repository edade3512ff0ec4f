#include "comm/ModuleRecordReadout.h"
#include "comm/DataModuleCommands.h"
#include "comm/ProbeTransaction.h"
#include "comm/TransactionState.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <QCoreApplication>
#include <algorithm>

namespace {

// Answer of one read-out exchange; empty or a result code when nothing was decoded.
bool Decoded(const QByteArray& answer) { return !answer.isEmpty() && !answer.startsWith("ERR"); }

struct Reply {
    enum Kind {
        Answered,
        Refused,  // the answer came whole, but its record can never be stored
        Missing,  // no answer, or none that could be read: worth asking again
    } kind = Missing;
    QByteArray text;   // the decoded answer
    QByteArray frame;  // the answer as it came
};

Reply Exchange(Station& station, const char* code, const QString& statusText, double p1,
               double p2, double p3, const QString& link, int port, qint16 address) {
    TransactionState& t = station.comm;
    t.FrameValues[1] = p1;
    t.FrameValues[2] = p2;
    t.FrameValues[3] = p3;
    DataModuleReplies& vask = t.Replies<DataModuleReplies>();
    vask.RecordRefused = false;
    QByteArray command = code;
    QByteArray answer;  // not AnswerBuffer: an answer the decoder did not write stays empty
    QString folder;
    ProbeTransaction(station, command, answer, address, statusText, port, link, folder);
    Reply reply;
    reply.text = answer;
    reply.frame = t.ReceiveResult;
    reply.kind = Decoded(answer) ? Reply::Answered : vask.RecordRefused ? Reply::Refused : Reply::Missing;
    return reply;
}

// The module's record time has no year: the current one, or the one before when the
// record's month is later than the current month. Invalid when the module's fields make no
// date or time of day.
QDateTime RecordTime(const DataModuleReplies::Clock& c, const QDate& today) {
    const int year = c.Month > today.month() ? today.year() - 1 : today.year();
    const QDate date(year, c.Month, c.Day);
    if (!date.isValid() || !QTime::isValid(c.Hour, c.Minute, c.Second)) return {};
    return QDateTime(date, QTime(c.Hour, c.Minute, c.Second));
}

const QString CountText = QStringLiteral("Počet záznamů v modulu VASK.");

}  // namespace

bool ModuleRecordReadout::ReadChannel(Station& station, const Channel& which, const Taker& taker) {
    const Key key{which.link, which.port, which.address};
    Module& module = modules_[key];
    module.readers.insert(which.readers.begin(), which.readers.end());
    module.readers.insert(which.reader);
    auto ask = [&](const char* code, const QString& text, int r, int selector) {
        return Exchange(station, code, text, r / 256, r % 256, selector, which.link, which.port,
                        which.address);
    };
    if (ask("Zp_VASK", CountText, 0, 1).kind != Reply::Answered) return false;
    DataModuleReplies& vask = station.comm.Replies<DataModuleReplies>();
    const int count = vask.ModuleRecordCounts[which.address];
    // Channels that found different counts did not all read the same records.
    if (module.recordsRead >= 0 && module.recordsRead != count) module.countsAgree = false;
    module.recordsRead = std::max(module.recordsRead, count);
    if (count > 0 && taker.beforeRecords) taker.beforeRecords(count);
    const QString timeText = QStringLiteral("Čas záznamu v modulu VASK.");
    const QString dataText = QStringLiteral("Data záznamu v modulu VASK. Kanál č.: %1").arg(which.channel);
    for (int r = 1; r <= count; ++r) {
        const Reply time = ask("Zt_VASK", timeText, r, 0);
        if (time.kind == Reply::Missing) return false;
        const Skipped timeOnly{which.channel, r, time.frame};
        if (Reported(key, timeOnly)) continue;
        if (time.kind == Reply::Refused) {
            Report(station, key, timeOnly, QStringLiteral("doba měření mimo rozsah"), taker);
            continue;
        }
        ModuleRecord record;
        record.Number = r;
        record.Time = RecordTime(vask.ModuleClock, station.clock.Now().date());
        record.MeasuringSeconds = vask.ModuleRecordSeconds;
        if (!record.Time.isValid()) {
            Report(station, key, timeOnly,
                   QStringLiteral("neplatný čas záznamu ") + QString::fromLatin1(time.text), taker);
            continue;
        }
        const Reply value = ask("Zd_VASK", dataText, r, which.channel);
        if (value.kind == Reply::Missing) return false;
        const Skipped whole{which.channel, r, time.frame + value.frame};
        if (Reported(key, whole)) continue;
        if (value.kind == Reply::Refused) {
            Report(station, key, whole, QStringLiteral("neplatná hodnota"), taker);
            continue;
        }
        record.Value = station.archive.RecordValue;
        if (!taker.handOn(record)) {
            Report(station, key, whole,
                   QStringLiteral("hodnotu %1 nelze uložit do archivu")
                       .arg(numbers::NumberText(double(record.Value), true)),
                   taker);
        }
    }
    if (taker.afterRecords && !taker.afterRecords()) return false;
    module.done.insert(which.reader);
    return true;
}

bool ModuleRecordReadout::Reported(const Key& key, const Skipped& record) const {
    const auto found = skipped_.find(key);
    return found != skipped_.end() && found->second.count(record) > 0;
}

void ModuleRecordReadout::Report(Station& station, const Key& key, const Skipped& record,
                                 const QString& why, const Taker& taker) {
    const auto& [link, port, address] = key;
    const QString text = QStringLiteral("Modul VASK adr. %1 (%2:%3), kanál %4: záznam č. %5 nelze uložit (%6), vynechán.")
                             .arg(address)
                             .arg(link)
                             .arg(port)
                             .arg(std::get<0>(record))
                             .arg(std::get<1>(record))
                             .arg(why);
    station.status.SetPanelText(1, text);
    station.comm.monitor.Log(text);
    skipped_[key].insert(record);
    if (taker.reported) taker.reported(text);
}

int ModuleRecordReadout::ClearReadModules(Station& station) {
    int cleared = 0;
    for (const auto& [key, module] : modules_) {
        // Pausing the cycle stops the clearing at once; the records stay and are read again.
        QCoreApplication::processEvents();
        if (station.cycle.CyclePaused) break;
        if (module.recordsRead <= 0 || !module.countsAgree) continue;
        if (!std::includes(module.done.begin(), module.done.end(), module.readers.begin(),
                           module.readers.end()))
            continue;
        const auto& [link, port, address] = key;
        if (Exchange(station, "Zp_VASK", CountText, 0, 0, 1, link, port, address).kind != Reply::Answered ||
            station.comm.Replies<DataModuleReplies>().ModuleRecordCounts[address] != module.recordsRead)
            continue;
        QByteArray command = "R_VASK";
        QByteArray answer;
        QString folder;
        ProbeTransaction(station, command, answer, address,
                         QStringLiteral("Nulování záznamů v VASK modulech."), port, link, folder);
        if (!Decoded(answer)) continue;
        ++cleared;
        // The records skipped are gone with the rest; new ones may come under their numbers.
        skipped_.erase(key);
    }
    modules_.clear();
    return cleared;
}
