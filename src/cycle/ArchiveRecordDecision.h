#pragma once
#include <QDateTime>

class Station;

// What the record decision needs to know of this cycle's turn of a probe.
struct RecordTurn {
    bool answerPassed = false;  // the answer passed the check; its reading is real
    QDateTime stamp;            // the reading's time: the cycle time, or the serving station's
};

// Adds this cycle's value (rounded) to the probe's sums since its last record. A sum that
// would no longer fit the record's count column is first written as a record of its own,
// so that a high dose rate never ends up stored as a smaller number.
void AddToArchiveSums(Station& station, int slot, double value, const QDateTime& stamp);

// Writes the probe's archive record when its period has passed: the normal period below
// limit 1, the alarm period in alarm after a record of what came before the alarm, or, for
// TRV4T probes in burst mode, one record per cycle for the first twelve cycles of an alarm.
// A record that did not reach the database leaves sums, seconds and episode as they were,
// so the next due cycle writes it with what has come since.
void DecideArchiveRecord(Station& station, int slot, const RecordTurn& turn);
