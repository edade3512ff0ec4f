#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

class Station;

// Reply variables of the HUR16 display panels, shared by the cycle, the start-up panel check
// and the panel window: station.comm.Replies<PanelReplies>().
struct PanelReplies {
    QDateTime PanelClock;            // "H_HUR16", seconds 0
    qint16 PanelRecordCount = 0;     // "z_HUR16"
    QDateTime PanelRecordTime;       // "Z_HUR16", seconds 0
    // "Z_HUR16": element 0 the record's measuring time in minutes, 1..16 the channel values.
    std::array<float, 17> PanelRecordValues{};
    QByteArray PanelConfigText;      // "R_HUR16": address, sub-address, type, each "00"
};

namespace comm {

// What "Z_HUR16" answers into Answer for a whole record; any other Answer means the record
// was not read (and PanelRecordTime/PanelRecordValues still hold an earlier record).
QByteArray PanelRecordReadAnswer();

// One record a panel holds, as the download read it.
struct PanelStoredRecord {
    int Number = 0;  // 1 .. the panel's record count
    QDateTime Time;
    int Minutes = 0;  // measuring time
    std::array<float, 16> Values{};  // channels 1..16
};

struct PanelRecordDownload {
    int Count = 0;                    // records asked for
    QList<PanelStoredRecord> Records;  // in the order read: from the last record to the first
    bool Complete() const { return Records.size() == Count; }
};

// "z_HUR16": the number of records the panel holds; -1 when it did not answer.
int ReadPanelRecordCount(Station& station, const QString& link, int port, qint16 address);

// "Z_HUR16" for one record (1 .. count); nullopt when it was not answered whole, so that a
// record handed back always holds the values read for that record.
std::optional<PanelStoredRecord> ReadPanelRecord(Station& station, const QString& link,
                                                 int port, qint16 address, int number,
                                                 int count);

// Reads records count .. 1, the last first, after the caller has read the count (and asked
// whether to read them). The download stops at the first record that is not answered whole.
// The records stay in the panel ("Z_HUR16" with record 0 clears them, which is the caller's
// separate step).
PanelRecordDownload ReadPanelRecords(Station& station, const QString& link, int port,
                                     qint16 address, int count);

}  // namespace comm
