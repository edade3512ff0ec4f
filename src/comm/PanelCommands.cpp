/*
 * Registers the HUR16 panel codes and the two panel feeds in the command table, each with a
 * request builder and an answer decoder, and offers record reads built on ProbeTransaction.
 * Decoders take the panel's answer bytes apart into the PanelReplies held in the station's
 * transaction state, and write the result line and status text. Decoders that finish a whole
 * answer also put an Ok text into the answer. The public read functions run one transaction,
 * compare that text, and only then read PanelReplies. ReadPanelRecord passes the record number
 * through FrameValues[1..2], which BuildPanelRecordRequest turns into the request body.
 */
#include "comm/PanelCommands.h"
#include "comm/CommandFamilies.h"
#include "comm/CommandTable.h"
#include "comm/DecimalFloat16.h"
#include "comm/Exchange.h"
#include "comm/FramedCode.h"
#include "comm/ProbeTransaction.h"
#include "comm/ReplyTexts.h"
#include "comm/TransactionState.h"
#include "common/Cp1250.h"
#include "common/Numbers.h"
#include "shell/Station.h"

// The HUR16 display panels and the two panel feeds. The feeds ("D_PANEL" probe data,
// "S_PANEL" probe states) are telegrams the panels never answer: the transaction returns
// right after sending them.

namespace comm {

namespace {

using replytexts::DecimalCodes;
using replytexts::Number;
using replytexts::Padded;

// 39 = 7 leading bytes (indices 0..6) + 16 × 2; value 16 sits at 5 + 2·16 = 37 and ends at byte
// 38.
constexpr int RecordBodyLength = 39;  // "Z", time (5), minutes, 16 two-byte values
constexpr int ConfigBodyLength = 26;

// What the decoders store here is what the read functions below find after ProbeTransaction
// returns.
PanelReplies& Panel(Exchange& ex) { return ex.state.Replies<PanelReplies>(); }

// A date and time from panel bytes; a panel sending a day or an hour that does not exist is
// a failure, not a record stamped with an invalid time.
QDateTime PanelTime(int day, int month, int year, int hour, int minute) {
    // Checked apart: a QDateTime takes an invalid time of day as midnight.
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, 0))
        Exchange::Fail(QStringLiteral("čas panelu %1.%2.%3 %4:%5 neexistuje")
                           .arg(day).arg(month).arg(year).arg(hour).arg(minute));
    return QDateTime(QDate(year, month, day), QTime(hour, minute, 0));
}

// "0.000E+00": three decimals, the exponent signed and of at least two digits.
QByteArray Exp3(double value) { return QByteArray::number(value, 'E', 3); }

// The result line, and the same without its CR LF in status panel 1.
void SetLineAndStatus(Exchange& ex, const QByteArray& text) {
    ex.SetResultLine(text, "   ");
    ex.station.status.SetPanelText(1, cp1250::Decode(ex.state.LastResultLine.chopped(2)));
}

Finished DecodeDumpAndShow(Exchange& ex) {
    const QByteArray dump = DecimalCodes(ex.state.ReceiveResult);
    SetLineAndStatus(ex, dump);
    return ex.FinishCleared();
}

void BuildClockSet(Exchange& ex) {
    const QDateTime now = ex.station.clock.Now();
    const QDate d = now.date();
    const QTime t = now.time();
    // The year goes out as one byte counted from 2000, so 2255 is the last that fits (byte 255);
    // 2024 goes out as 24.
    if (d.year() < 2000 || d.year() > 2255)
        Exchange::Fail(QStringLiteral("rok %1 nelze zapsat do hodin panelu").arg(d.year()));
    // Day, month, year, hour and minute in the same order DecodeClock reads them back from body
    // bytes 1..5.
    ex.command = QByteArray("Hn") + char(d.day()) + char(d.month()) + char(d.year() - 2000) +
                 char(t.hour()) + char(t.minute());
}

Finished DecodeClock(Exchange& ex) {
    // Bytes 0..6: the echoed code, five time bytes and the value shown with "[s]".
    ex.RequireBody(7);
    const int b1 = ex.BodyByte(1), b2 = ex.BodyByte(2), b3 = ex.BodyByte(3);
    const int b4 = ex.BodyByte(4), b5 = ex.BodyByte(5), b6 = ex.BodyByte(6);
    const QDateTime clock = PanelTime(b1, b2, 2000 + b3, b4, b5);
    Panel(ex).PanelClock = clock;
    const QByteArray text = Number(b1) + "." + Number(b2) + "." + Number(b3 + 2000) + " " +
                            Padded(b4, 2) + ":" + Padded(b5, 2) + " Cas_k=" + Number(b6) + "[s]";
    ex.SetResultLine(text, "   ");
    // A status text, not a result line: the address without the place for a sign.
    ex.station.status.SetPanelText(1, QStringLiteral("Panel HUR16 čas A:") +
                                          QString::fromLatin1(ex.PlainAddress() + "   " + text));
    return ex.FinishCleared();
}

Finished DecodePanelRecordCount(Exchange& ex) {
    // Less than the code and one byte holds no count: the Ok text below is not set, so
    // ReadPanelRecordCount returns -1.
    if (ex.BodyLength() < 2) return ex.FinishWithoutData();
    ex.RequireBody(3);
    // Byte 1 is taken as the high byte: 0x80 0x00 (32768) would turn negative in a qint16.
    if (ex.BodyByte(1) >= 0x80)
        Exchange::Fail(QStringLiteral("počet záznamů %1 se nevejde do 16 bitů").arg(ex.BodyWord(1)));
    const qint16 count = qint16(ex.BodyWord(1));
    Panel(ex).PanelRecordCount = count;
    // ReadPanelRecordCount compares exactly this text.
    ex.answer = Exchange::Text(u"Počet záznamů HUR16 Ok");
    ex.SetResultLine(Exchange::Text(u"Počet záznamů v HUR16 je :") + Number(count), "   ");
    ex.AppendStatus(QStringLiteral(" je :") + QString::number(count));
    return ex.FinishCleared();
}

void BuildPanelRecordRequest(Exchange& ex) {
    QByteArray body("Z");
    // ReadPanelRecord stores number / 256 and number % 256 there, so record 300 goes out as "Z",
    // 1, 44; record 0 is the clearing request.
    for (int i : {1, 2}) {
        const auto byte = numbers::ToByte(ex.state.FrameValues[i]);
        if (!byte)
            Exchange::Fail(QStringLiteral("bajt čísla záznamu %1 není 0..255").arg(ex.state.FrameValues[i]));
        body += char(*byte);
    }
    ex.command = body;
}

Finished DecodePanelRecord(Exchange& ex) {
    // The Ok answer is not set here, so ReadPanelRecord gives nullopt for such an answer.
    if (ex.BodyLength() < RecordBodyLength) {
        // The panel's short answers (to the clearing, or for a record it does not hold).
        ex.answer = ex.BodyFrom(1);
        ex.SetResultLine(ex.answer);
        return ex.FinishCleared();
    }
    const int b1 = ex.BodyByte(1), b2 = ex.BodyByte(2), b3 = ex.BodyByte(3);
    const int b4 = ex.BodyByte(4), b5 = ex.BodyByte(5), b6 = ex.BodyByte(6);
    // PanelTime throws before anything is stored, so a bad time leaves the earlier record
    // untouched.
    const QDateTime time = PanelTime(b1, b2, 2000 + b3, b4, b5);
    PanelReplies& p = Panel(ex);
    p.PanelRecordTime = time;
    p.PanelRecordValues[0] = float(b6);
    QByteArray text = Padded(b1, 2) + "." + Padded(b2, 2) + "." + Padded(b3 + 2000, 4) + " " +
                      Padded(b4, 2) + ":" + Padded(b5, 2) + " T [min]:" + Number(b6);
    for (int k = 1; k <= 16; ++k) {
        // Value k starts at body byte 5 + 2k: value 1 at bytes 7..8, value 16 at bytes 37..38.
        p.PanelRecordValues[k] = float(ex.BodyDecimalFloat16(5 + 2 * k));
        text += Padded(k, 2) + " - " + Exp3(p.PanelRecordValues[k]) + " , ";
    }
    // Set only after all 16 values are decoded; this is what tells ReadPanelRecord the record is
    // whole.
    ex.answer = PanelRecordReadAnswer();
    ex.SetResultLine(text, "   ");
    return ex.FinishCleared();
}

Finished DecodeChannelConfig(Exchange& ex) {
    // Only bytes 1..3 are used, but an answer shorter than 26 bytes is treated as no data.
    if (ex.BodyLength() < ConfigBodyLength) return ex.FinishWithoutData();
    const int b1 = ex.BodyByte(1), b2 = ex.BodyByte(2), b3 = ex.BodyByte(3);
    // Each field is padded to two digits, so address 5, sub-address 0, type 12 are stored as
    // "050012".
    Panel(ex).PanelConfigText = Padded(b1, 2) + Padded(b2, 2) + Padded(b3, 2);
    SetLineAndStatus(ex, "Adresa:" + Number(b1) + ", Pod-Adresa:" + Number(b2) + ", Typ:" + Number(b3));
    return ex.FinishCleared();
}

// The data feed's body is the telegram as the cycle built it.
void BuildDataFeed(Exchange& ex) { ex.command = ex.answer; }

}  // namespace

// One function, so that the decoder and ReadPanelRecord cannot drift apart on the text.
QByteArray PanelRecordReadAnswer() { return Exchange::Text(u"Záznamy HUR16 Ok"); }

void RegisterDisplayPanelCommands(CommandTable& table) {
    using B = CommandTable;
    table.Add(FramedCode("Hn_HUR16", BuildClockSet, DecodeDumpAndShow));
    table.Add(FramedCode("H_HUR16", B::FixedBody("H"), DecodeClock));
    table.Add(FramedCode("z_HUR16", B::FixedBody("z"), DecodePanelRecordCount));
    table.Add(FramedCode("Z_HUR16", BuildPanelRecordRequest, DecodePanelRecord));
    table.Add(FramedCode("W_HUR16", B::BodyWithAnswer("SW"), DecodeDumpAndShow));
    table.Add(FramedCode("R_HUR16", B::BodyWithAnswer("SR"), DecodeChannelConfig));
    table.Add(FramedCode("X_HUR16", B::FixedBody("x")));
    // NoAnswer codes make CommonWait return false, so the transaction ends Completed without
    // Evaluate or a decoder.
    table.Add(FramedCode("D_PANEL", BuildDataFeed, {}, TimeoutClass::NoAnswer));
    table.Add(FramedCode("S_PANEL", B::BodyWithAnswer("D"), {}, TimeoutClass::NoAnswer));
}

int ReadPanelRecordCount(Station& station, const QString& link, int port, qint16 address) {
    QString folder;
    QByteArray command = "z_HUR16";
    QByteArray answer;
    ProbeTransaction(station, command, answer, address, QStringLiteral("Počet záznamů v HUR16"),
                     port, link, folder);
    // A timeout, a refusal because another transaction runs, or a short answer all leave a
    // different answer, giving -1.
    if (answer != Exchange::Text(u"Počet záznamů HUR16 Ok")) return -1;
    return station.comm.Replies<PanelReplies>().PanelRecordCount;
}

std::optional<PanelStoredRecord> ReadPanelRecord(Station& station, const QString& link,
                                                 int port, qint16 address, int number,
                                                 int count) {
    // Taken before the transaction; its contents are read only after the Ok answer has been
    // checked.
    const PanelReplies& replies = station.comm.Replies<PanelReplies>();
    QString folder;
    // Read back by BuildPanelRecordRequest while the transaction builds the request.
    station.comm.FrameValues[1] = number / 256;
    station.comm.FrameValues[2] = number % 256;
    QByteArray command = "Z_HUR16";
    QByteArray answer;
    ProbeTransaction(station, command, answer, address,
                     QStringLiteral("Záznam v modulu HUR16 : %1/%2").arg(number).arg(count), port,
                     link, folder);
    // Without this check the record would carry PanelRecordTime and PanelRecordValues left from an
    // earlier read.
    if (answer != PanelRecordReadAnswer()) return std::nullopt;
    PanelStoredRecord record;
    record.Number = number;
    record.Time = replies.PanelRecordTime;
    // Element 0 holds the minutes as a float; the slice 1..16 fills the 16 values.
    record.Minutes = int(replies.PanelRecordValues[0]);
    std::copy(replies.PanelRecordValues.begin() + 1, replies.PanelRecordValues.end(),
              record.Values.begin());
    return record;
}

PanelRecordDownload ReadPanelRecords(Station& station, const QString& link, int port,
                                     qint16 address, int count) {
    PanelRecordDownload download;
    download.Count = count;
    // Counting down from count; a count of 0 or less reads nothing and gives an empty download
    // that counts as complete for 0.
    for (int r = count; r >= 1; --r) {
        std::optional<PanelStoredRecord> record = ReadPanelRecord(station, link, port, address, r, count);
        // The first failed record ends the download, so Complete() is false and Records holds only
        // the later records.
        if (!record) break;
        download.Records.append(*record);
    }
    return download;
}

}  // namespace comm
