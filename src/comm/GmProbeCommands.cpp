/*
 * Builds requests and decodes answers for the TRV3D and TRV4T GM probes and the ZI16 module, then
 * registers each code in the command table. Builders assemble ex.command from the shared
 * GmReplies, from the caller's Answer or from the station clock. Decoders first demand a minimum
 * body length, then read big-endian words and counts out of the body. They store the values in
 * GmReplies and the current archive record, and compose Answer and the result line. Out-of-range
 * values go to Exchange::Fail instead of being truncated into a byte.
 */
#include "comm/GmProbeCommands.h"
#include "comm/CommandFamilies.h"
#include "comm/CommandTable.h"
#include "comm/Exchange.h"
#include "comm/FramedCode.h"
#include "comm/GeneralCommands.h"
#include "comm/ReplyTexts.h"
#include "comm/TransactionState.h"
#include "common/CzechCount.h"
#include "cycle/ValueConversion.h"
#include "shell/Station.h"

// The GM probes: TRV3D (codes ending "_TRV3D"), TRV4T (codes without suffix) and the ZI16
// module (two unframed codes).

namespace comm {

namespace {

using replytexts::Padded;

// Every GM builder and decoder shares this one reply block, so limits read by "LRP" or "LRL"+n are
// exactly what a later "LWP" or "LRLw"+n sends back.
GmReplies& Gm(Exchange& ex) { return ex.state.Replies<GmReplies>(); }

// Four body bytes from k on, highest first. The probes send unsigned counts, but the station
// keeps counts in 32-bit signed numbers: a count of 2^31 or more cannot be held.
qint32 SignedCount32(quint8 b0, quint8 b1, quint8 b2, quint8 b3, const char* what) {
    // The top byte decides: 7F FF FF FF gives 2147483647, while 80 00 00 00 (2^31) fails instead
    // of turning negative.
    if (b0 >= 0x80) Exchange::Fail(QStringLiteral("%1 je 2^31 nebo víc").arg(QString::fromUtf8(what)));
    return qint32(quint32(b0) << 24 | quint32(b1) << 16 | quint32(b2) << 8 | b3);
}

// A 16-bit field of a write request, high byte first; for example 300 becomes 0x01 0x2C.
QByteArray WordBytes(qint64 value, const char* what) {
    if (value < 0 || value > 65535)
        Exchange::Fail(QStringLiteral("%1 = %2 není 0..65535").arg(QString::fromUtf8(what)).arg(value));
    QByteArray bytes;
    bytes += char(value >> 8);
    bytes += char(value & 0xFF);
    return bytes;
}

// --- TRV3D

Finished DecodeTrv3dCounts(Exchange& ex) {
    // Body bytes 0..6 are read: the echo, the word at 1..2 and the four count bytes at 3..6.
    ex.RequireBody(7);
    const quint16 measuringTime = ex.BodyWord(1);
    // Unlike the TRV4T count, this count is kept unsigned and is not checked against 2^31 before
    // it becomes a float.
    const quint32 count = quint32(ex.BodyByte(3)) << 24 | quint32(ex.BodyByte(4)) << 16 |
                          quint32(ex.BodyByte(5)) << 8 | ex.BodyByte(6);
    ex.station.archive.RecordValue = float(count);
    GmReplies& gm = Gm(ex);
    gm.Trv3dDoseRate = measuringTime;
    gm.Trv3dCount = count;
    gm.Trv3dDoseRateAnswered = gm.Trv3dCountAnswered = true;
    // Answer is the two numbers, each padded by Padded to nine characters, one after the other.
    ex.answer = Padded(measuringTime, 9) + Padded(count, 9);
    ex.SetResultLine(ex.answer);
    return ex.FinishCleared();
}

Finished DecodeTrv3dDoseRate(Exchange& ex) {
    ex.RequireBody(3);
    // Body bytes 1..2 hold the dose rate as a 16-bit decimal float. Whole gives its integer text,
    // which feeds both the record value and Answer.
    const double x = ex.BodyDecimalFloat16(1);
    const QByteArray whole = replytexts::Whole(x);
    ex.station.archive.RecordValue = float(whole.toDouble());
    // Answer is the body's first byte followed by the whole number zero-filled to nine digits; for
    // example 42 gives "000000042".
    ex.answer = QByteArray(1, char(ex.BodyByte(0))) + whole.rightJustified(9, '0');
    ex.SetResultLine(ex.answer);
    return ex.FinishCleared();
}

Finished DecodeTrv3dParameterText(Exchange& ex) {
    ex.RequireBody(1);
    // The whole body, echo byte included, becomes the parameter text.
    ex.answer = ex.BodyFrom(0);
    ex.SetResultLine(ex.answer);
    return ex.FinishCleared();
}

// --- TRV4T

Finished DecodeTrv4tData(Exchange& ex) {
    // Nine body bytes: the echo, the measuring time at 1..2, the signed count at 3..6, the status
    // at 7 and the stored-record count at 8.
    ex.RequireBody(9);
    const quint16 measuringTime = ex.BodyWord(1);
    const qint32 count =
        SignedCount32(ex.BodyByte(3), ex.BodyByte(4), ex.BodyByte(5), ex.BodyByte(6), "počet impulzů");
    GmReplies& gm = Gm(ex);
    ex.station.archive.RecordMeasuringTime = measuringTime;
    ex.station.archive.RecordValue = float(count);
    gm.GmStatus = ex.BodyByte(7);
    gm.GmDataByte9 = ex.BodyByte(8);
    gm.GmDataAnswered = true;
    // Both flags mark this probe's turn as answered by the probe itself; the cycle tells a silent
    // probe by their absence.
    gm.GmReadingAnswered = true;
    ex.answer = Padded(count, 9) + " / " + Padded(measuringTime, 6) + "    Stav : " +
                QByteArray::number(gm.GmStatus) + "   Pocet zaznamu : " + Padded(gm.GmDataByte9, 3);
    ex.SetResultLine(ex.answer);
    return ex.FinishCleared();
}

Finished DecodeGmParameterBlock(Exchange& ex) {
    // Five words after the echo, at offsets 1, 3, 5, 7 and 9, need eleven body bytes.
    ex.RequireBody(11);
    GmReplies& gm = Gm(ex);
    gm.GmLimit1 = ex.BodyWord(1);
    gm.GmLimit2 = ex.BodyWord(3);
    gm.GmLimit3 = ex.BodyWord(5);
    gm.GmRecordNormal = ex.BodyWord(7);
    gm.GmRecordAlarm = ex.BodyWord(9);
    return ex.FinishCleared();
}

void BuildParameterBlock(Exchange& ex) {
    const GmReplies& gm = Gm(ex);
    // The five values go out in the order "LRP" reads them, two bytes each. Any value outside
    // 0..65535 fails before a byte is sent.
    ex.command = "LWP" + WordBytes(gm.GmLimit1, "GmLimit1") + WordBytes(gm.GmLimit2, "GmLimit2") +
                 WordBytes(gm.GmLimit3, "GmLimit3") +
                 WordBytes(gm.GmRecordNormal, "GmRecordNormal") +
                 WordBytes(gm.GmRecordAlarm, "GmRecordAlarm");
}

// The limit or period number is the byte the code ends in (Chr(1) .. Chr(3), Chr(0)/Chr(1)).
int CodeNumber(const Exchange& ex) { return quint8(ex.state.CurrentCommand.back()); }

// Any n other than 1 or 2 selects the third limit; the registered codes end only in bytes 1..3.
qint32& Limit(GmReplies& gm, int n) {
    return n == 1 ? gm.GmLimit1 : n == 2 ? gm.GmLimit2 : gm.GmLimit3;
}

Finished DecodeSingleLimit(Exchange& ex) {
    ex.RequireBody(3);
    // The code's last byte picks the limit; for example "LRL" followed by byte 2 stores into
    // GmLimit2.
    const int n = CodeNumber(ex);
    qint32& limit = Limit(Gm(ex), n);
    limit = ex.BodyWord(1);
    ex.answer = Padded(limit, 9);
    ex.SetResultLine(ex.answer, "   Limit-" + QByteArray::number(n) + " : ");
    return ex.FinishCleared();
}

Finished DecodeSingleRecordPeriod(Exchange& ex) {
    // The value is the last body byte; the echo alone carries none.
    ex.RequireBody(2);
    // The last body byte is read rather than a fixed offset, so an answer with extra bytes before
    // it still yields the value.
    const quint8 value = ex.BodyByte(ex.BodyLength() - 1);
    // Code byte 1 is the alarm period and 0 the normal one; the same numbering selects the field
    // in BuildPeriodWrite.
    const bool alarm = CodeNumber(ex) == 1;
    GmReplies& gm = Gm(ex);
    (alarm ? gm.GmRecordAlarm : gm.GmRecordNormal) = value;
    ex.answer = Padded(value, 9);
    ex.SetResultLine(ex.answer, alarm ? "   Cas Z(A): " : "   Cas Z(N): ");
    return ex.FinishCleared();
}

void BuildLimitWrite(Exchange& ex) {
    const int n = CodeNumber(ex);
    // For example, limit 2 set to 500 sends "LWL", byte 2, then 0x01 0xF4.
    ex.command = QByteArray("LWL") + char(n) +
                 WordBytes(Limit(Gm(ex), n), n == 1 ? "GmLimit1" : n == 2 ? "GmLimit2" : "GmLimit3");
}

void BuildPeriodWrite(Exchange& ex) {
    const int n = CodeNumber(ex);
    const GmReplies& gm = Gm(ex);
    const qint32 value = n == 0 ? gm.GmRecordNormal : gm.GmRecordAlarm;
    // The one-byte form carries the period in a single byte, so values from 0 to 255 are the only
    // ones sendable.
    if (value < 0 || value > 255)
        Exchange::Fail(QStringLiteral("perioda záznamu %1 se nevejde do bajtu").arg(value));
    ex.command = QByteArray("LWT") + char(n) + char(value);
}

Finished DecodeWriteAcknowledgement(Exchange& ex) {
    // The acknowledgement's body after the echo byte becomes Answer as it stands.
    ex.answer = ex.BodyFrom(1);
    ex.SetResultLine(ex.answer);
    return ex.FinishCleared();
}

// "TW" and "Tw": "T" and the PC's time; the probe sets its clock and does not answer.
void BuildClock(Exchange& ex) {
    const QDateTime now = ex.station.clock.Now();
    const QDate d = now.date();
    const QTime t = now.time();
    // Each field is one raw byte: day, month, the year split high byte then low byte, hour, minute
    // and second.
    ex.command = QByteArray("T") + char(d.day()) + char(d.month()) + char(d.year() / 256) +
                 char(d.year() % 256) + char(t.hour()) + char(t.minute()) + char(t.second());
    // Both "TW" and "Tw" leave "T" as the current command, the code the request bytes actually
    // carry.
    ex.state.CurrentCommand = "T";
}

Finished DecodeNoAnswer(Exchange& ex) {
    ex.SetResultLine(Exchange::Text(u"Příkaz 'T' je bez odpovědi !"), "");
    return ex.FinishLogged();
}

Finished DecodeSerialNumberText(Exchange& ex) {
    const QByteArray body = ex.BodyFrom(1);
    ex.state.ReceiveResult = body;
    QByteArray text;
    for (char c : body) {
        // Bytes below 16 are shown by value rather than as characters; for example byte 3 becomes
        // " ASC(3) ". ReceiveResult keeps the raw body.
        if (quint8(c) >= 16) text += c;
        else text += " ASC(" + QByteArray::number(quint8(c)) + ") ";
    }
    ex.answer = text;
    ex.SetResultLine(text);
    return ex.FinishCleared();
}

void BuildRecordRequest(Exchange& ex) {
    // The first byte of Answer is the record number asked for. An empty Answer sends "Z" alone and
    // records number 0.
    Gm(ex).GmRecordNumber = ex.answer.isEmpty() ? 0 : quint8(ex.answer.front());
    ex.command = "Z" + ex.answer;
}

Finished DecodeTrv4tRecord(Exchange& ex) {
    // An answer without the whole record is a failure: its fields would otherwise keep what
    // an earlier record or device left in them.
    ex.RequireBody(10);
    // Record fields are little-endian, lowest byte at k. They are handed to SignedCount32
    // reversed, so its top-byte check still applies.
    auto littleEndian = [&ex](int k, const char* what) {
        return SignedCount32(ex.BodyByte(k + 3), ex.BodyByte(k + 2), ex.BodyByte(k + 1),
                             ex.BodyByte(k), what);
    };
    // The measuring time is at body bytes 2..5 and the count at 6..9, which is why ten body bytes
    // are required.
    const qint32 measuringTime = littleEndian(2, "doba měření záznamu");
    const qint32 count = littleEndian(6, "počet záznamů");
    GmReplies& gm = Gm(ex);
    gm.GmRecordFlag = ex.BodyByte(1);
    ex.station.archive.RecordMeasuringTime = measuringTime;
    ex.station.archive.RecordValue = float(count);
    ex.answer = Exchange::Text(u"Záznam č.:") + QByteArray::number(gm.GmRecordNumber) + "  N = " +
                QByteArray::number(count) + "    T = " + QByteArray::number(measuringTime);
    ex.SetResultLine(ex.answer, "");
    ex.WriteLog(ex.state.LastResultLine);
    return ex.FinishShown();
}

// --- ZI16 module (unframed: "N", measuring time, count high, count low)

void BuildZi16Data(Exchange& ex) {
    // The address travels as the single byte after "N", so it must fit 0..255.
    if (ex.address < 0 || ex.address > 255)
        Exchange::Fail(QStringLiteral("adresa ZI16 %1 není bajt").arg(ex.address));
    ex.command = QByteArray("N") + char(ex.address);
}

Finished DecodeZi16Data(Exchange& ex) {
    const QByteArray& a = ex.state.ReceiveResult;
    // Exactly four bytes: the "N" echo, the measuring time, the count high and the count low. Any
    // other length fails and reports the byte count.
    if (a.size() != 4) Exchange::Fail(QStringLiteral("odpověď ZI16 má %1").arg(czech::Counted(a.size(), czech::Bytes)));
    // The count is big-endian; for example a[2] = 0x01 and a[3] = 0x2C give 300.
    const int value = quint8(a[2]) * 256 + quint8(a[3]);
    ex.station.archive.RecordMeasuringTime = quint8(a[1]);
    ex.station.archive.RecordValue = float(value);
    // Answer lists the four raw bytes as decimal codes after the "Pmer=" value.
    ex.answer = replytexts::DecimalCodes(a);
    ex.SetResultLine("Pmer=" + QByteArray::number(value) + " " + ex.answer);
    return ex.FinishLogged();
}

// --- a probe served by another station: its file's value is the reading

void TakeServedTrv4tReading(Station& station, float) {
    // Only the answered flag is set here; the value argument is not used by this function.
    station.comm.Replies<GmReplies>().GmReadingAnswered = true;
}

void TakeServedTrv3dReading(Station& station, float value) {
    const int slot = station.cycle.CurrentProbe;
    // Outside a probe slot there is no unit to choose by, so nothing is marked answered.
    if (!CycleState::IsSlot(slot)) return;
    GmReplies& gm = station.comm.Replies<GmReplies>();
    // The slot's unit decides which reply the served value is: a dose unit makes it the dose rate,
    // anything else the count.
    if (IsDoseUnit(station.probes[slot].Unit)) {
        gm.Trv3dDoseRate = value;
        gm.Trv3dDoseRateAnswered = true;
    } else {
        gm.Trv3dCount = value;
        gm.Trv3dCountAnswered = true;
    }
}

}  // namespace

void RegisterGmProbeCommands(CommandTable& table) {
    using B = CommandTable;
    // TRV3D
    table.Add(WithServedAnswer(FramedCode("N_TRV3D", B::FixedBody("N"), DecodeTrv3dCounts),
                               TakeServedTrv3dReading));
    table.Add(FramedCode("D_TRV3D", B::FixedBody("D"), DecodeTrv3dDoseRate));
    table.Add(FramedCode("L_TRV3D", B::BodyWithAnswer("L"), DecodeDeviceText));
    table.Add(FramedCode("R_TRV3D", B::BodyWithAnswer("R"), DecodeTrv3dParameterText));
    table.Add(FramedCode("W_TRV3D", B::BodyWithAnswer("W")));

    // TRV4T
    table.Add(WithServedAnswer(FramedCode("N", B::FixedBody("N"), DecodeTrv4tData), TakeServedTrv4tReading));
    table.Add(FramedCode("LRP", B::FixedBody("LRP"), DecodeGmParameterBlock));
    table.Add(FramedCode("LWP", BuildParameterBlock, DecodeWriteAcknowledgement));
    // Each limit number gets a read code and a write code. The number's byte ends the code, and
    // CodeNumber reads it back.
    for (char n : {1, 2, 3}) {
        const QByteArray read = QByteArray("LRL") + n;
        table.Add(FramedCode(read, B::FixedBody(read), DecodeSingleLimit));
        table.Add(FramedCode(QByteArray("LRLw") + n, BuildLimitWrite, DecodeWriteAcknowledgement));
    }
    // Period 0 is the normal period and 1 the alarm period, matching DecodeSingleRecordPeriod and
    // BuildPeriodWrite.
    for (char n : {0, 1}) {
        const QByteArray read = QByteArray("LRT") + n;
        table.Add(FramedCode(read, B::FixedBody(read), DecodeSingleRecordPeriod));
        table.Add(FramedCode(QByteArray("LRTw") + n, BuildPeriodWrite, DecodeWriteAcknowledgement));
    }
    // The probe never answers "T": the transaction does not wait for it.
    table.Add(FramedCode("T", B::FixedBody("T"), DecodeNoAnswer, TimeoutClass::Unanswered));
    // Both clock codes share BuildClock and have no decoder of their own.
    table.Add(FramedCode("TW", BuildClock));
    table.Add(FramedCode("Tw", BuildClock));
    table.Add(FramedCode("LRV", B::FixedBody("LRV"), DecodeSerialNumberText));
    // A record request waits only the short time-out.
    table.Add(FramedCode("Z", BuildRecordRequest, DecodeTrv4tRecord, TimeoutClass::Short));

    // ZI16: unframed; the answer is complete at its length when it begins like the request.
    CommandSpec data = FramedCode("N_ZI16", BuildZi16Data, DecodeZi16Data);
    // ZI16 answers are unframed: "N_ZI16" is complete after four bytes that begin with "N", the
    // length DecodeZi16Data insists on.
    data.form = AnswerForm::FixedLength;
    data.answerLength = 4;
    data.answerLead = "N";
    table.Add(data);
    // The version answer is complete after two bytes beginning with "V", decoded by the default
    // decoder.
    CommandSpec version = FramedCode("V_ZI16", B::FixedBody("V"));
    version.form = AnswerForm::FixedLength;
    version.answerLength = 2;
    version.answerLead = "V";
    table.Add(version);
}

}  // namespace comm
