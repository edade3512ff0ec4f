#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

class Station;
struct BarRow;
struct ProbeRecord;

// The e-mails of a probe whose notification choice begins "Adr1" or "Adr2": one when its
// alarm begins, one when it is back below limit 1 after an alarm of two cycles or more.
// The step counts the probe's cycles in alarm; it runs for every good answer, after the
// alarm level is set and before the colours are applied. row holds the caption this
// evaluation wrote.
void AlarmEmailStep(Station& station, int slot, const BarRow& row);
void SendAlarmEmail(Station& station, int slot, const BarRow& row);
void SendNormalEmail(Station& station, int slot, const BarRow& row);

// The recipient a notification choice asks for: 0 the first, -1 the second; none when the
// probe sends no e-mails.
std::optional<int> EmailRecipientOf(const QString& emailSignal);

enum class AlarmEmailKind { Alarm, Normal };
// The six lines of the message, CR LF between them.
QString AlarmEmailText(AlarmEmailKind kind, const QDateTime& now, int slot,
                       const ProbeRecord& probe, const QString& caption);
// A limit kept in the probe's stored unit, divided as its value label is (ShownUnitDivisor):
// "#0.000" with a point.
QString EmailLimitText(float limit, double divisor);
