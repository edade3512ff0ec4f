#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include "devices/PanelRecord.h"
#include <QTime>
#include <optional>

class Station;

// What follows the last probe of a cycle: the daily filter-tape shift when its time has come,
// the probe states to the display panels that forward them, the data panel's states and
// values, the clearing of module records read in this cycle and the alarm sound.
void FinishCycle(Station& station);

// Whether the cycle ending at `end` shifts the tape: the first cycle ending at or after 3 s
// before the shift time since the previous cycle ended (`previousEnd`; invalid in the first
// cycle, which then shifts only within 3 s of the shift time, as times of day). So the shift comes once a day
// at any data period, also across midnight.
bool TapeShiftDue(const QDateTime& previousEnd, const QDateTime& end, const QTime& shiftTime);

// One character for each of the first `count` panel lines: "P" no probe or switched off,
// "A" on, "L" in alarm, "E" its value reads "ERROR". The display panels show an alarm while
// it lasts; the data panel only while its pre-alarm record is pending.
enum class AlarmShown { WhileInAlarm, PreAlarmPending };
QString PanelStatusText(const Station& station, const PanelRecord& panel, int count, AlarmShown alarm);

// The data panel's telegram for line k showing the probe in `slot`: "H", k, the type code,
// limit 1 and the shown value, each as the devices' two-byte number. nullopt when a number
// does not fit that field.
std::optional<QByteArray> PanelDataTelegram(const Station& station, int line, int slot);
