#pragma once
#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <tuple>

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
// one of its records was read and handed on for every channel asked; after a failed read-out
// the module keeps its records, and the next pass reads them again.
// station.comm.Replies<ModuleRecordReadout>() keeps the pass's bookkeeping.
class ModuleRecordReadout {
public:
    // Hands each record on; false when it could not be taken (the read-out then fails).
    using HandOn = std::function<bool(const ModuleRecord&)>;

    // Reads the record count ("Zp_VASK"), then for every record its time ("Zt_VASK") and the
    // channel's value ("Zd_VASK"), handing each on. True when every record was read and
    // handed on (also when the module holds none). beforeRecords, when given, learns the
    // count of a module that holds records before the first one is read. afterRecords, when
    // given, is asked after the last record was read whether the records handed on are now
    // kept (a taker that writes them all at once); false fails the read-out like a record
    // not handed on.
    bool ReadChannel(Station& station, const QString& link, int port, qint16 address,
                     int channel, const HandOn& handOn,
                     const std::function<void(int count)>& beforeRecords = {},
                     const std::function<bool()>& afterRecords = {});

    // After the pass: "R_VASK" to every module whose records were all read and handed on for
    // every channel, and which still holds just the records that were read (a record stored
    // meanwhile would be cleared unread). Stops as soon as the cycle is paused. Returns the
    // number of modules cleared; starts the next pass afresh.
    int ClearReadModules(Station& station);

    // Forgets the pass without clearing anything.
    void Reset() { modules_.clear(); }

private:
    using Key = std::tuple<QString, int, qint16>;  // link, port, address
    struct Module {
        int recordsRead = -1;  // the count every channel read; -1 before the first
        bool allHandedOn = true;
    };
    std::map<Key, Module> modules_;
};
