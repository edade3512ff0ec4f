#include "cycle/Trv4tInfoBlock.h"
#include "comm/DeviceEncodings.h"
#include "comm/GmProbeCommands.h"
#include "comm/ReplyTexts.h"
#include "cycle/InfoBlockTurn.h"
#include "shell/Station.h"

namespace {

QString WholeText(double value) { return QString::fromLatin1(replytexts::Whole(value)); }

void ReadSerialNumber(InfoBlockTurn& turn) {
    turn.station.devices.InfoSerialNumber = turn.Send("LRV", {}, "Výrobní číslo sondy TRV4T");
}

// The first command set: each limit and record period on its own. Every value is 0 before
// its request, so one the probe does not answer shows 0 rather than an older probe's value.
void ReadOneByOne(InfoBlockTurn& turn) {
    GmReplies& gm = turn.station.comm.Replies<GmReplies>();
    const char* limitTexts[] = {"Limit č.1 sondy TRV4T", "Limit č.2 sondy TRV4T",
                                "Limit č.3 sondy TRV4T"};
    qint32* limits[] = {&gm.GmLimit1, &gm.GmLimit2, &gm.GmLimit3};
    for (int n = 1; n <= 3; ++n) {
        *limits[n - 1] = 0;
        turn.Send(QByteArray("LRL") + char(n), {}, limitTexts[n - 1]);
    }
    gm.GmRecordNormal = 0;
    turn.Send(QByteArray("LRT") + char(0), {}, "Čas záznamů NORMÁLNÍ STAV");
    gm.GmRecordAlarm = 0;
    turn.Send(QByteArray("LRT") + char(1), {}, "Čas záznamů ALARM STAV");
}

// The second command set: the whole parameter block at once.
void ReadParameterBlock(InfoBlockTurn& turn) {
    GmReplies& gm = turn.station.comm.Replies<GmReplies>();
    gm.GmLimit1 = gm.GmLimit2 = gm.GmLimit3 = gm.GmRecordNormal = gm.GmRecordAlarm = 0;
    turn.Send("LRP", {}, "Parametry sondy TRV4T");
}

QString Trv4tText(InfoBlockTurn& turn, const QString& periodUnit) {
    const Station& st = turn.station;
    const GmReplies& gm = turn.station.comm.Replies<GmReplies>();
    QString t;
    t += QStringLiteral("Popis : ") + turn.probe.Name + InfoLineEnd;
    t += QStringLiteral("IP:port :") + turn.probe.Connection + InfoLineEnd;
    t += QStringLiteral("Kód : ") + DeviceText(st.devices.InfoDeviceCode) + InfoLineEnd;
    t += QStringLiteral("v.č.: ") + DeviceText(st.devices.InfoSerialNumber) + InfoLineEnd;
    // What this turn's data answer gave; without one these lines stay empty. A serving
    // station's file gives the reading alone.
    const bool read = gm.GmDataAnswered;
    const bool reading = gm.GmReadingAnswered;
    t += QStringLiteral("Počet záznamů : ") + IfRead(read, QString::number(gm.GmDataByte9)) + InfoLineEnd;
    t += QStringLiteral("N [Imp] = ") + IfRead(reading, WholeText(st.archive.RecordValue)) + InfoLineEnd;
    t += QStringLiteral("T [s] = ") + IfRead(reading, WholeText(st.archive.RecordMeasuringTime)) + InfoLineEnd;
    t += QStringLiteral("Stav  = ") + IfRead(read, QString::fromLatin1(comm::ToBinaryText(gm.GmStatus))) +
         InfoLineEnd;
    const qint32 limits[] = {gm.GmLimit1, gm.GmLimit2, gm.GmLimit3};
    for (int n = 1; n <= 3; ++n)
        t += QStringLiteral("Limit %1 : %2 [cps]").arg(n).arg(limits[n - 1]) + InfoLineEnd;
    t += QStringLiteral("Čas záznamů NORM. : ") + QString::number(gm.GmRecordNormal) + periodUnit + InfoLineEnd;
    t += QStringLiteral("Čas záznamů ALARM : ") + QString::number(gm.GmRecordAlarm) + periodUnit + InfoLineEnd;
    return t;
}

}  // namespace

void RunTrv4tInfoBlock(InfoBlockTurn& turn) {
    Station& st = turn.station;
    st.devices.InfoDeviceCode = turn.Send("C", {}, "Kód sondy TRV4T");
    // The start-up device code picks the command set; "?" (no answer then) is the first.
    const QString& deviceCode = turn.probe.DeviceCode;
    if (!deviceCode.contains(QLatin1String("v 2"))) {
        ReadSerialNumber(turn);
        ReadOneByOne(turn);
        turn.SetInfoText(Trv4tText(turn, QStringLiteral(" [min]")));
    }
    if (deviceCode.contains(QLatin1String("v 2."))) {
        ReadSerialNumber(turn);
        ReadParameterBlock(turn);
        turn.SetInfoText(Trv4tText(turn, QStringLiteral(" [s]")));
    }
    turn.Send("TW", {}, "Reálný Čas do sondy");
}
