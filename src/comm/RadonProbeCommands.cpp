#include "comm/RadonProbeCommands.h"
#include "comm/CommandFamilies.h"
#include "comm/CommandTable.h"
#include "comm/Exchange.h"
#include "comm/FramedCode.h"
#include "comm/ProbeTransaction.h"
#include "comm/ReplyTexts.h"
#include "comm/TransactionState.h"
#include "shell/Station.h"

// The KORVIN radon probe. Body byte 0 of every answer is the echo of the command letter.
// A decoder checks that the whole of its fields arrived before it writes anything, so a
// short answer fails and leaves every reply variable as the last good answer set it.

namespace comm {

namespace {

using replytexts::DecimalCodes;
using replytexts::Number;
using replytexts::Padded;
using replytexts::TwoDigits;

RadonReplies& Radon(Exchange& ex) { return ex.state.Replies<RadonReplies>(); }

Finished DecodeParameters(Exchange& ex) {
    ex.RequireBody(14);
    const qint16 calibration = ex.BodySignedWord(4, "kalibrace");
    RadonReplies& r = Radon(ex);
    for (int i = 0; i < 3; ++i) r.RadonWindows[i] = ex.BodyByte(1 + i);
    r.RadonCalibration = calibration;
    r.RadonRecordSetting = ex.BodyByte(6);
    // Bytes 7..9 are second, minute, hour; 10..12 day, month, year - 2000.
    r.RadonClockText = TwoDigits(ex.BodyByte(9)) + ":" + TwoDigits(ex.BodyByte(8)) + ":" +
                       TwoDigits(ex.BodyByte(7)) + " " + TwoDigits(ex.BodyByte(10)) + "." +
                       TwoDigits(ex.BodyByte(11)) + "." + Padded(ex.BodyByte(12) + 2000, 4);
    r.RadonGain = ex.BodyByte(13);
    r.RadonParametersAnswered = true;
    ex.answer = "D1:" + Number(r.RadonWindows[0]) + " D2: " + Number(r.RadonWindows[1]) + " D3: " +
                Number(r.RadonWindows[2]) + "  Rkako: " + Number(r.RadonCalibration) + "  Rzazn: " +
                Number(r.RadonRecordSetting) + "  Rzesi: " + Number(r.RadonGain);
    ex.state.ReceiveResult = ex.BodyFrom(1);
    ex.SetResultLine(ex.answer);
    return ex.FinishLogged();
}

Finished DecodeRadonData(Exchange& ex) {
    ex.RequireBody(18);
    const qint16 records = ex.BodySignedWord(5, "počet záznamů");
    if (ex.BodyByte(9) >= 0x80) Exchange::Fail(QStringLiteral("aktivita je 2^31 nebo víc"));
    RadonReplies& r = Radon(ex);
    r.RadonWord1 = ex.BodyWord(1);
    r.RadonWord2 = ex.BodyWord(3);
    r.RadonRecordCount = records;
    r.RadonImpulses = ex.BodyWord(7);
    r.RadonActivity = qint32(quint32(ex.BodyByte(9)) << 24 | quint32(ex.BodyByte(10)) << 16 |
                             quint32(ex.BodyByte(11)) << 8 | ex.BodyByte(12));
    r.RadonImpVN = ex.BodyByte(13);
    // Bytes 14 and 15 are not the station's.
    r.RadonTemperature = ex.BodyByte(16);
    r.RadonHumidity = ex.BodyByte(17);
    r.RadonDataAnswered = true;
    r.RadonActivityAnswered = true;
    ex.station.archive.RecordT = r.RadonTemperature;
    ex.station.archive.RecordH = r.RadonHumidity;
    ex.answer = Padded(r.RadonImpulses, 9) + "/ " + Padded(r.RadonActivity, 9) + "   ImpVN = " +
                Number(r.RadonImpVN) + "    T = " + Number(r.RadonTemperature) +
                Exchange::Text(u" °C   H = ") + Number(r.RadonHumidity) + " %";
    ex.SetResultLine(ex.answer);
    return ex.FinishCleared();
}

Finished DecodeRadonRecord(Exchange& ex) {
    ex.RequireBody(15);
    RadonReplies& r = Radon(ex);
    r.RadonRecordNumber = ex.BodyByte(1);
    r.RadonRecordTimeText = TwoDigits(ex.BodyByte(2)) + ":" + TwoDigits(ex.BodyByte(3));
    r.RadonRecordBytes[0] = ex.BodyByte(4);
    r.RadonRecordBytes[1] = ex.BodyByte(5);
    for (int i = 0; i < 4; ++i) r.RadonRecordWords[i] = ex.BodyWord(6 + 2 * i);
    r.RadonImpVN = ex.BodyByte(14);
    return ex.FinishCleared();
}

Finished DecodeRadonDump(Exchange& ex) {
    ex.state.ReceiveResult = ex.BodyFrom(1);
    ex.answer = DecimalCodes(ex.state.ReceiveResult);
    ex.SetResultLine(ex.answer);
    return ex.FinishLogged();
}

// Sixteen channel bytes after the two echoed letters. A block without all sixteen is a
// failure: its missing channels would otherwise be read from the frame's checksum and from
// nothing.
Finished DecodeSpectrumBlock(Exchange& ex) {
    ex.RequireBody(2 + RadonSpectrumBlock);
    ex.state.ReceiveResult = ex.BodyBytes(2, RadonSpectrumBlock);
    ex.answer = ex.state.ReceiveResult;
    return ex.FinishLogged();
}

// A served probe's value is its activity (the file link has set it, as a whole number).
void TakeServedActivity(Station& station, float) {
    station.comm.Replies<RadonReplies>().RadonActivityAnswered = true;
}

}  // namespace

void RegisterRadonProbeCommands(CommandTable& table) {
    using B = CommandTable;
    table.Add(FramedCode("RLRP", B::FixedBody("LRP"), DecodeParameters));
    table.Add(FramedCode("RLWP", B::BodyWithAnswer("LWP"), DecodeRadonDump));
    table.Add(WithServedAnswer(FramedCode("RN", B::FixedBody("N"), DecodeRadonData), TakeServedActivity));
    table.Add(FramedCode("RZ", B::BodyWithAnswer("Z"), DecodeRadonRecord));
    table.Add(FramedCode("RR", B::FixedBody("R"), DecodeRadonDump));
    table.Add(FramedCode("SC1", B::FixedBody("SC1"), DecodeRadonDump));
    table.Add(FramedCode("SA", B::BodyWithAnswer("SA"), DecodeSpectrumBlock));
    table.Add(FramedCode("SB", B::BodyWithAnswer("SB"), DecodeSpectrumBlock));
}

std::optional<RadonSpectrum> ReadRadonSpectrum(Station& station, const QByteArray& code,
                                               const QString& link, int port, qint16 address,
                                               const std::function<bool()>& keepGoing,
                                               int* failedBlock) {
    if (failedBlock) *failedBlock = 0;
    RadonSpectrum spectrum{};
    for (int first = 1; first <= RadonSpectrumChannels; first += RadonSpectrumBlock) {
        if (first > 1 && keepGoing && !keepGoing()) return std::nullopt;
        QByteArray command = code;
        QByteArray answer(1, char(first));
        QString folder;
        ProbeTransaction(station, command, answer, address, QStringLiteral("Spektrum KORVIN"),
                         port, link, folder);
        // Only a decoded block leaves its sixteen bytes both in Answer and in ReceiveResult;
        // channel bytes may spell anything, "ERR" included, so the text alone proves nothing.
        if (answer.size() != RadonSpectrumBlock || station.comm.ReceiveResult != answer) {
            if (failedBlock) *failedBlock = first;
            return std::nullopt;
        }
        for (int j = 0; j < RadonSpectrumBlock; ++j) spectrum[first - 1 + j] = quint8(answer[j]);
    }
    return spectrum;
}

}  // namespace comm
