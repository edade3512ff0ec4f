#pragma once
#include "common/Prompt.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class ProbeWriteStatus;
class Station;
struct ProbeRecord;

// "&Zápis do sond": the parts of the configuration the devices keep themselves go into the
// devices. VASK module channels get their type, interface, limit 1 and active flag; active
// TRV3D probes limit 1 and the offset (background); active TRV4T probes their three limits,
// two record periods and the clock, in the command set of the firmware they reported.
namespace probewrite {

// The bytes of a module channel's limit: up to 999 the value rounded with exponent 0; above,
// divided by 10 (keeping the fraction) until at most 999, exponent the count (at most 15),
// mantissa the last quotient rounded. 999.4 gives 16, 100. nullopt when the two bytes
// cannot hold it (negative, or a mantissa beyond 12 bits).
std::optional<QByteArray> ModuleLimitBytes(double limit);

// The channel type code of a module row from characters 1..5 of its configuration.
int ChannelTypeCode(const QString& configuration);

// The values one slot's write sends, or why the requests cannot hold them.
struct ModuleChannel {
    int channel = 0;         // 1..16
    int typeCode = 4;
    int interfaceAddress = 0;
    int interfaceChannel = 49;  // the character "1" or "2"
    QByteArray limit;        // two bytes
};
struct GmValues {
    std::array<qint32, 3> limits{};
    qint32 normalPeriod = 0;
    qint32 alarmPeriod = 0;
    QByteArray trv3dLimit;   // two bytes
    qint32 trv3dOffset = 0;
};

// The command sets a TRV4T's device code calls for, in the order they are written: "v 1.7"
// the firmware 1.7 set, then "v 2." the firmware 2 set; a code holding both gets both.
enum class Firmware { None, V17, V2 };
QList<Firmware> TrvFirmwaresOf(const QString& deviceCode);

// The values, or the reason ("" never) they cannot go into the device.
struct Prepared {
    ModuleChannel module;
    GmValues gm;
    QString refusal;
};
Prepared PrepareModule(const ProbeRecord& probe);
Prepared PrepareTrv3d(const ProbeRecord& probe);
Prepared PrepareTrv4t(const ProbeRecord& probe, Firmware firmware);

// The outcome of the run, shown to the operator with the title "ZOLT".
struct Report {
    QString text;
    Prompt::Icon icon = Prompt::Icon::Information;  // of the message showing the text
    bool failed = false;
    QList<int> failedSlots;  // slots with a failed, refused or unsent write
    QList<int> passedSlots;  // simulated, served by another station, without a link or port,
                             // or a TRV4T of unknown firmware: nothing to write, no failure
    int transactions = 0;
};
QString SuccessText();
QString FailureText();
QString NothingText();

// The whole run after the rights test: the grid is saved as the station's "DIDU.CFG" (and
// published), the table rebuilt, the device codes asked, then every slot written. A save
// that fails writes nothing. Simulated rows ("RANDOM"), rows served by another station
// ("FILE", "FILE:..."), and rows whose link or port names none are passed over: not written,
// and no failure; a run that passes over every row says NothingText. Other rows without ":"
// count as not written.
Report WriteParametersIntoProbes(Station& station, ProbeWriteStatus& status);

}  // namespace probewrite
