#include "comm/DataModuleCommands.h"
#include "comm/CommandFamilies.h"
#include "comm/DeviceEncodings.h"
#include "comm/Exchange.h"
#include "comm/FramedCode.h"
#include "comm/ReplyTexts.h"
#include "comm/TransactionState.h"
#include "common/CzechCount.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <cmath>

// The VASK data-collection module: 16 channels with type, limit, activation flag and value,
// a real-time clock and a record memory. Request parameters come from FrameValues(1..4).

namespace comm {

namespace {

using replytexts::TwoDigits;

DataModuleReplies& Vask(Exchange& ex) { return ex.state.Replies<DataModuleReplies>(); }

// FrameValues(k) as one body byte: rounded half to even, and it must then be a byte.
char ParameterByte(const Exchange& ex, int k) {
    const double value = ex.state.FrameValues[k];
    const auto byte = numbers::ToByte(value);
    if (!byte) Exchange::Fail(QStringLiteral("parametr %1 požadavku = %2 není 0..255").arg(k).arg(value));
    return char(*byte);
}

Builder WithParameters(char letter, int count) {
    return [letter, count](Exchange& ex) {
        QByteArray body(1, letter);
        for (int k = 1; k <= count; ++k) body += ParameterByte(ex, k);
        ex.command = body;
    };
}

int Bcd(int value) { return (value / 10) * 16 + value % 10; }
int FromBcd(quint8 byte) { return (byte / 16) * 10 + byte % 16; }

// "K", minute, hour, day, month, year - 2000, second, each in BCD, from the PC's clock.
void BuildSetClock(Exchange& ex) {
    const QDateTime now = ex.station.clock.Now();
    const int year = now.date().year();
    // The module's clock has no year before 2000; the operator is to set the PC's date first.
    if (year < 2000) {
        ex.station.prompt.Tell(Prompt::Icon::Information, QStringLiteral("ZOLT"),
                               QStringLiteral("Date in your PC is not correct, please set normal date."));
        Exchange::Withdraw();
    }
    auto& fv = ex.state.FrameValues;
    fv.fill(0);
    const int fields[6] = {now.time().minute(), now.time().hour(), now.date().day(),
                           now.date().month(), year - 2000, now.time().second()};
    for (int i = 0; i < 6; ++i) fv[i + 1] = Bcd(fields[i]);
    WithParameters('K', 6)(ex);
}

// The answer dump: every byte of the whole frame, checksum included, with a blank after it.
Finished DecodeDump(Exchange& ex) {
    ex.answer = replytexts::DecimalCodes(ex.state.ReceiveResult);
    ex.SetResultLine(ex.answer);
    return ex.FinishLogged();
}

void SetVaskLine(Exchange& ex, const QByteArray& text) {
    ex.state.LastResultLine = "VASK ADR:" + ex.PlainAddress() + text + "\r\n";
}

Finished DecodeChannelData(Exchange& ex) {
    ex.RequireBody(7);
    auto& fv = ex.state.FrameValues;
    // An answer about another channel than the one asked for is no answer to this request;
    // the reading of the channel asked for would otherwise be an earlier one.
    if (ex.BodyByte(1) != fv[1])
        Exchange::Fail(QStringLiteral("odpověď pro kanál %1, dotaz byl na kanál %2")
                           .arg(ex.BodyByte(1)).arg(fv[1]));
    fv[2] = ex.BodyByte(2);
    fv[3] = ex.BodyDecimalFloat16(3);
    ex.station.archive.RecordValue = float(ex.BodyDecimalFloat16(5));
    ex.answer = Exchange::Text(u"Kanál:") + numbers::NumberText(fv[1]).toLatin1() + " typ:" +
                numbers::NumberText(fv[2]).toLatin1() + " limit:" +
                numbers::NumberText(fv[3]).toLatin1() + " data:" +
                replytexts::Whole(ex.station.archive.RecordValue);
    SetVaskLine(ex, " " + ex.answer);
    return ex.FinishCleared();
}

Finished DecodeParameter(Exchange& ex) {
    ex.state.FrameValues[2] = ex.BodyDecimalFloat16(2);
    return ex.FinishLogged();
}

// Bits of the big-endian word of two bytes, lowest first: character k is bit k - 1.
QByteArray FlagText(DataModuleReplies& vask, quint8 high, quint8 low) {
    vask.ModuleStateText = ToBinaryText(high) + ToBinaryText(low);
    QByteArray flags = vask.ModuleStateText;
    std::reverse(flags.begin(), flags.end());
    return flags;
}

Finished DecodeModuleState(Exchange& ex) {
    DataModuleReplies& vask = Vask(ex);
    if (ex.state.ReceiveResult.size() != 15) {
        // A state that cannot be read must not stand for the module's present one.
        vask.ModuleState1 = DataModuleReplies::Unread('0');
        vask.ModuleState2 = DataModuleReplies::Unread('0');
        vask.ModuleState3 = DataModuleReplies::Unread('2');
        return ex.FinishLogged();
    }
    for (int k = 1; k <= 6; ++k) ex.state.FrameValues[k] = ex.BodyByte(k + 3);
    vask.ModuleState1 = FlagText(vask, ex.BodyByte(4), ex.BodyByte(5));
    vask.ModuleState2 = FlagText(vask, ex.BodyByte(6), ex.BodyByte(7));
    vask.ModuleState3 = FlagText(vask, ex.BodyByte(8), ex.BodyByte(9));
    ex.answer = " stav: " + vask.ModuleState1 + " | " + vask.ModuleState2 + " | " + vask.ModuleState3;
    SetVaskLine(ex, " " + ex.answer);
    return ex.FinishLogged();
}

Finished DecodeModuleClock(Exchange& ex) {
    if (ex.state.ReceiveResult.size() != 12) {
        SetVaskLine(ex, Exchange::Text(u" bez odpovědi na čas !"));
        return ex.FinishLogged();
    }
    DataModuleReplies::Clock& c = Vask(ex).ModuleClock;
    c.Second = FromBcd(ex.BodyByte(1));
    c.Minute = FromBcd(ex.BodyByte(2));
    c.Hour = FromBcd(ex.BodyByte(3));
    c.Day = FromBcd(ex.BodyByte(4));
    c.Month = FromBcd(ex.BodyByte(5));
    c.Year = FromBcd(ex.BodyByte(6));
    ex.answer = TwoDigits(c.Day) + "." + TwoDigits(c.Month) + "." + TwoDigits(c.Year) + " " +
                TwoDigits(c.Hour) + ":" + TwoDigits(c.Minute) + ":" + TwoDigits(c.Second);
    SetVaskLine(ex, Exchange::Text(u" čas: ") + ex.answer);
    return ex.FinishLogged();
}

Finished DecodeRecordCount(Exchange& ex) {
    if (ex.address < 1 || ex.address > DataModuleReplies::MaxModuleAddress)
        Exchange::Fail(QStringLiteral("modul na adrese %1 nemá počet záznamů").arg(ex.address));
    ex.RequireBody(3);
    if (ex.BodyByte(1) >= 0x80)
        Exchange::Fail(QStringLiteral("počet záznamů je 32768 nebo víc"));
    const int count = std::min(ex.BodyByte(1) * 256 + ex.BodyByte(2), DataModuleReplies::MaxRecords);
    Vask(ex).ModuleRecordCounts[ex.address] = qint16(count);
    ex.answer = QByteArray::number(count);
    SetVaskLine(ex, Exchange::Text(u" Počet záznamů: ") + ex.answer);
    return ex.FinishLogged();
}

Finished DecodeRecordTime(Exchange& ex) {
    // Without its whole time the record cannot be placed; the clock fields would otherwise
    // keep the time of the record read before it.
    if (ex.state.ReceiveResult.size() != 13)
        Exchange::Fail(QStringLiteral("odpověď s časem záznamu má %1").arg(czech::Counted(ex.state.ReceiveResult.size(), czech::Bytes)));
    const int units = ex.BodyWord(6);
    DataModuleReplies& vask = Vask(ex);
    if (units > 10922) {  // 3 s units: 32767 s at most
        vask.RecordRefused = true;
        Exchange::Fail(QStringLiteral("neplatná doba měření záznamu %1 s").arg(3 * units));
    }
    DataModuleReplies::Clock& c = vask.ModuleClock;
    c.Day = FromBcd(ex.BodyByte(1));
    c.Month = FromBcd(ex.BodyByte(2));
    c.Hour = FromBcd(ex.BodyByte(3));
    c.Minute = FromBcd(ex.BodyByte(4));
    c.Second = FromBcd(ex.BodyByte(5));
    vask.ModuleRecordSeconds = qint16(3 * units);
    ex.answer = TwoDigits(c.Day) + "." + TwoDigits(c.Month) + ". " + TwoDigits(c.Hour) + ":" +
                TwoDigits(c.Minute) + ":" + TwoDigits(c.Second);
    SetVaskLine(ex, Exchange::Text(u" čas záznamu: ") + ex.answer + Exchange::Text(u" doba měření:") +
                        QByteArray::number(vask.ModuleRecordSeconds));
    return ex.FinishLogged();
}

Finished DecodeRecordValue(Exchange& ex) {
    const float value = BytesToSingle(ex.BodyBytes(1, 4));
    if (!std::isfinite(value)) {
        Vask(ex).RecordRefused = true;
        Exchange::Fail(QStringLiteral("hodnota záznamu není číslo"));
    }
    ex.station.archive.RecordValue = value;
    ex.answer = replytexts::Whole(value);
    SetVaskLine(ex, Exchange::Text(u" data záznamu: ") + ex.answer);
    return ex.FinishLogged();
}

}  // namespace

void RegisterDataModuleCommands(CommandTable& table) {
    table.Add(FramedCode("A_VASK", WithParameters('A', 2), DecodeDump));
    table.Add(FramedCode("D_VASK", WithParameters('D', 1), DecodeChannelData));
    table.Add(FramedCode("I_VASK", WithParameters('I', 0), DecodeDump));
    table.Add(FramedCode("K_VASK", BuildSetClock, DecodeDump));
    table.Add(FramedCode("L_VASK", WithParameters('L', 3)));
    table.Add(FramedCode("M_VASK", WithParameters('M', 1), DecodeParameter));
    table.Add(FramedCode("R_VASK", WithParameters('R', 0), DecodeDump));
    table.Add(FramedCode("S_VASK", WithParameters('S', 0), DecodeModuleState));
    table.Add(FramedCode("T_VASK", WithParameters('T', 0), DecodeModuleClock));
    table.Add(FramedCode("X_VASK", WithParameters('X', 4), DecodeDump));
    table.Add(FramedCode("Y_VASK", WithParameters('Y', 1)));
    table.Add(FramedCode("Zp_VASK", WithParameters('Z', 3), DecodeRecordCount));
    table.Add(FramedCode("Zt_VASK", WithParameters('Z', 3), DecodeRecordTime));
    table.Add(FramedCode("Zd_VASK", WithParameters('Z', 3), DecodeRecordValue));
}

}  // namespace comm
