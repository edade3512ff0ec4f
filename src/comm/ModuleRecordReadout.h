#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

class Station;

// One stored record of a data-collection module, for one channel.
struct ModuleRecord {
    int Number = 0;               // 1 .. the module's record count
    QDateTime Time;               // the module gives no year: this or the previous year
    qint32 MeasuringSeconds = 0;
    float Value = 0;
};

// The read-out of the records that VASK modules hold, over one measurement pass.
//
// Each probe of a module is one of its channels, so one module's records are read once per
// channel probe. A module's record memory is cleared only after the pass, and only when every
// channel probe of it read all its records and had them kept; a channel probe that did not
// (its status or a record exchange got no answer, the archive failed, it was never asked)
// leaves the records in the module, and the next pass reads them again.
//
// A record that can never be stored (a time that makes no date, a measuring time or value
// the decoder refuses, a value the taker refuses) does not hold the module up: it is skipped
// and reported once per channel in status panel 1 and the communication log, and the
// read-out goes on.
// station.comm.Replies<ModuleRecordReadout>() keeps the bookkeeping.
class ModuleRecordReadout {
public:
    // One channel probe's read-out of its module.
    struct Channel {
        QString link;
        int port = 0;
        qint16 address = 0;
        int channel = 0;
        int reader = 0;            // this channel probe (its slot)
        std::vector<int> readers;  // every channel probe that reads this module in a pass
    };
    // What becomes of the records read.
    struct Taker {
        // Takes a record; false when it can never be stored: it is skipped and reported.
        std::function<bool(const ModuleRecord&)> handOn;
        // Optional: learns the count of a module that holds records before the first is read.
        std::function<void(int count)> beforeRecords;
        // Optional: asked after the last record whether the records handed on are now kept
        // (a taker that writes them all at once); false fails the read-out.
        std::function<bool()> afterRecords;
        // Optional: the text a skipped record was reported with.
        std::function<void(const QString&)> reported;
    };

    // Reads the record count ("Zp_VASK"), then for every record its time ("Zt_VASK") and the
    // channel's value ("Zd_VASK"), handing each on. True when every record was read and
    // either kept or skipped as one that can never be stored (also when the module holds
    // none); false when an exchange got no answer or the taker did not keep them.
    bool ReadChannel(Station& station, const Channel& which, const Taker& taker);

    // After the pass: "R_VASK" to every module all of whose channel probes read its records
    // and had them kept, and which still holds just the records that were read (a record
    // stored meanwhile would be cleared unread). Stops as soon as the cycle is paused.
    // Returns the number of modules cleared; starts the next pass afresh.
    int ClearReadModules(Station& station);

    // Forgets the pass without clearing anything.
    void Reset() { modules_.clear(); }

private:
    using Key = std::tuple<QString, int, qint16>;  // link, port, address
    struct Module {
        int recordsRead = -1;  // the count every channel read; -1 before the first
        bool countsAgree = true;
        std::set<int> readers;  // the channel probes that must read the records
        std::set<int> done;     // those that read every record and had them kept
    };
    // A record skipped and reported: channel, record number and the answers it came in, so
    // that a record read again before the module is cleared is not reported again.
    using Skipped = std::tuple<int, int, QByteArray>;

    bool Reported(const Key& key, const Skipped& record) const;
    void Report(Station& station, const Key& key, const Skipped& record, const QString& why,
                const Taker& taker);

    std::map<Key, Module> modules_;
    std::map<Key, std::set<Skipped>> skipped_;  // kept until the module is cleared
};
