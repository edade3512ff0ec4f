#include "comm/SamplerCommands.h"
#include "comm/CommandFamilies.h"
#include "comm/CommandTable.h"
#include "comm/DeviceEncodings.h"
#include "comm/Exchange.h"
#include "comm/FlowTransducerCommands.h"
#include "comm/TransactionState.h"
#include "common/CzechCount.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <charconv>
#include <optional>

// The air sampler TEZA-10 speaks ASCII lines: "#", two hexadecimal address digits, a
// two-letter command, CR; it answers with a line of a fixed length ending in CR. On a serial
// line the line repeats the request first; the answer text T is the answer's last
// ExpectedLength bytes, with or without that repetition in front.
//
// Hexadecimal fields carry the sampler's readings, so a field with anything but the digits
// 0-9 and A-F is a failure: read as 0, as a lenient reader would, it would turn into a
// plausible but wrong volume, time or flow.

namespace comm {

namespace {

constexpr int ShortAnswer = 6;  // address and start/stop answers
constexpr int DataAnswer = 27;  // "DA_TEZA"

SamplerReplies& Sampler(Exchange& ex) { return ex.state.Replies<SamplerReplies>(); }

// The answer text T: the last `length` bytes of the complete answer, a line ending in CR.
QByteArray AnswerText(Exchange& ex, int length) {
    const QByteArray& answer = ex.state.ReceiveResult;
    if (answer.size() < length || !answer.endsWith('\r'))
        Exchange::Fail(QStringLiteral("odpověď vzorkovače má %1, má mít %2").arg(czech::Counted(answer.size(), czech::Bytes)).arg(length));
    return answer.right(length);
}

// The hexadecimal field at positions from..from+count-1 of T (counted from 1).
quint32 HexField(const QByteArray& t, int from, int count) {
    quint32 value = 0;
    for (int i = from - 1; i < from - 1 + count; ++i) {
        const char c = t[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else Exchange::Fail(QStringLiteral("odpověď vzorkovače %1: na pozici %2 není šestnáctková číslice")
                                .arg(QString::fromLatin1(t.toPercentEncoding())).arg(i + 1));
        value = value << 4 | quint32(digit);
    }
    return value;
}

// The shortest text that reads back to the same single-precision number, a point before
// the decimals ("1", "0.5", "4294967.5").
QByteArray ShortNumber(float value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return QByteArray(text, int(result.ptr - text));
}

QByteArray UpperHex(int value) { return QByteArray::number(value, 16).toUpper(); }

void BuildAddressRead(Exchange& ex) { ex.command = "#GA\r"; }

// The new address comes from the operator. A cancelled box, a reply that is no number and a
// number outside 0..255 send nothing: any of them would otherwise move the sampler to an
// address nobody asked for.
void BuildAddressWrite(Exchange& ex) {
    SamplerReplies& s = Sampler(ex);
    const std::optional<QString> reply = ex.station.prompt.Input(
        QStringLiteral("Nastavení adresy TEZA-10"), QStringLiteral("Zadej hodnotu mezi 0 - 255"),
        QString::number(s.SamplerAddress));
    if (!reply) Exchange::Fail(QStringLiteral("nová adresa vzorkovače: zadání zrušeno"));
    if (!numbers::IsNumber(*reply))
        Exchange::Fail(QStringLiteral("nová adresa vzorkovače \"%1\" není číslo").arg(*reply));
    const double address = numbers::RoundHalfEven(numbers::ParseNumber(*reply));
    if (address < 0 || address > 255)
        Exchange::Fail(QStringLiteral("nová adresa vzorkovače %1 není 0..255").arg(*reply));
    s.SamplerAddressHex = SamplerHex(s.SamplerAddress);
    s.SamplerNewHex = SamplerHex(int(address));
    ex.command = "#" + s.SamplerAddressHex + "SA" + s.SamplerNewHex + "\r";
}

void BuildDataRead(Exchange& ex) {
    SamplerReplies& s = Sampler(ex);
    s.SamplerNewHex = SamplerHex(ex.address);
    ex.command = "#" + s.SamplerNewHex + "GS\r";
}

Builder BuildRun(const char* command) {
    return [command](Exchange& ex) {
        SamplerReplies& s = Sampler(ex);
        s.SamplerNewHex = SamplerHex(s.SamplerAddress);
        ex.command = "#" + s.SamplerNewHex + command + "\r";
    };
}

Finished EndKeepingAnswer(Exchange& ex) {
    ex.answer = ex.state.ReceiveResult;
    return ex.FinishLogged();
}

Finished DecodeAddress(Exchange& ex) {
    const QByteArray t = AnswerText(ex, ShortAnswer);
    SamplerReplies& s = Sampler(ex);
    s.SamplerAddress = qint16(HexField(t, 4, 2));
    ex.SetResultLine(t + "\r\nAdresa TEZA-10 : " + UpperHex(s.SamplerAddress));
    return EndKeepingAnswer(ex);
}

Decoder DecodeRun(const char* command, const char16_t* done) {
    return [command, done](Exchange& ex) {
        const QByteArray t = AnswerText(ex, ShortAnswer);
        SamplerReplies& s = Sampler(ex);
        s.SamplerAddress = qint16(HexField(t, 2, 2));
        // An answer without the command's letters did not confirm it: no result line.
        if (t.contains(command))
            ex.SetResultLine(t + "\r\nTEZA-10 : ADR(" + QByteArray::number(s.SamplerAddress) +
                             Exchange::Text(done));
        return EndKeepingAnswer(ex);
    };
}

Finished DecodeData(Exchange& ex) {
    const QByteArray t = AnswerText(ex, DataAnswer);
    const char state = t[5];
    if (state < '0' || state > '9')
        Exchange::Fail(QStringLiteral("stav vzorkovače \"%1\" není číslice").arg(QLatin1Char(state)));
    const quint32 address = HexField(t, 2, 2);
    const quint32 volume = HexField(t, 7, 8);
    const quint32 time = HexField(t, 15, 8);
    const quint32 flow = HexField(t, 23, 4);
    if (time > quint32(INT32_MAX))
        Exchange::Fail(QStringLiteral("doba vzorkování %1 s se nevejde do 32 bitů").arg(time));
    SamplerReplies& s = Sampler(ex);
    s.SamplerAddress = qint16(address);
    s.SamplerState = quint8(state - '0');
    s.SamplerVolume = float(volume / 1000.0);
    s.SamplerTime = qint32(time);
    s.SamplerFlow = float(flow / 10.0);
    ex.SetResultLine(t + "\r\nAdresa TEZA : " + UpperHex(s.SamplerAddress) + "\r\nStav TEZA : " +
                     ToBinaryText(s.SamplerState) + Exchange::Text(u"\r\nProsátý objem [m3] TEZA : ") +
                     ShortNumber(s.SamplerVolume) + Exchange::Text(u"\r\nČas prosávání [s] TEZA : ") +
                     QByteArray::number(s.SamplerTime) + Exchange::Text(u"\r\nPrůtok [m3/h] TEZA : ") +
                     ShortNumber(s.SamplerFlow));
    return EndKeepingAnswer(ex);
}

CommandSpec SamplerCode(QByteArray code, int answerLength, Builder build, Decoder decode) {
    CommandSpec spec;
    spec.code = std::move(code);
    spec.form = AnswerForm::CrLineOfLength;
    spec.answerLength = answerLength;
    spec.build = std::move(build);
    spec.decode = std::move(decode);
    return spec;
}

}  // namespace

QByteArray SamplerHex(int value) {
    return QByteArray::number(value & 0xFF, 16).toUpper().rightJustified(2, '0');
}

void RegisterSamplerFlowCommands(CommandTable& table) {
    table.Add(SamplerCode("AR_TEZA", ShortAnswer, BuildAddressRead, DecodeAddress));
    table.Add(SamplerCode("AW_TEZA", ShortAnswer, BuildAddressWrite, DecodeAddress));
    table.Add(SamplerCode("DA_TEZA", DataAnswer, BuildDataRead, DecodeData));
    table.Add(SamplerCode("SA_TEZA", ShortAnswer, BuildRun("MR"),
                          DecodeRun("MR", u") je spuštěno.")));
    table.Add(SamplerCode("TO_TEZA", ShortAnswer, BuildRun("MS"),
                          DecodeRun("MS", u") je zastaveno.")));
    RegisterFlowTransducerCommands(table);
}

}  // namespace comm
