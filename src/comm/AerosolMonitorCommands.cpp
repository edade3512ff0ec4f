#include "comm/AerosolMonitorCommands.h"
#include "comm/CommandFamilies.h"
#include "comm/CommandTable.h"
#include "comm/Exchange.h"
#include "comm/FramedCode.h"
#include "comm/GeneralCommands.h"
#include "comm/ReplyTexts.h"
#include "comm/TransactionState.h"
#include "common/Cp1250.h"
#include "common/CzechCount.h"
#include "common/Numbers.h"
#include "shell/Station.h"
#include <algorithm>

// The aerosol monitor BYL-02: two detectors (left "L", right "P") on a filter tape. The
// data record, the spectra and the parameter block are checked for their whole length
// before anything is taken from them: a spectrum that comes short is a failure and leaves
// the side as it was, never a spectrum whose last channels are an earlier answer's.

namespace comm {

namespace {

using replytexts::DecimalCodes;
using replytexts::Number;

constexpr int SpectrumBodyLength = 204;  // echo, 100 channels, time T, measuring flag
constexpr int ParameterBodyLength = 15;  // echo, 14 parameter bytes
constexpr int DataBodyLength = 34;       // echo, the record's fields up to the measuring flag
constexpr int ParameterBlockSize = 14;

AerosolReplies& Aerosol(Exchange& ex) { return ex.state.Replies<AerosolReplies>(); }

Finished EndAtOnce(Exchange& ex) {
    ex.state.LastResultLine.clear();
    return ex.FinishShown();
}

qint32 Counter(Exchange& ex, int k) {
    if (ex.BodyByte(k) >= 0x80) Exchange::Fail(QStringLiteral("čítač je 2^31 nebo víc"));
    return qint32(quint32(ex.BodyByte(k)) << 24 | quint32(ex.BodyByte(k + 1)) << 16 |
                  quint32(ex.BodyByte(k + 2)) << 8 | ex.BodyByte(k + 3));
}

// "A: 5 64 0 5 1 120 ... Příkaz : x" and CR LF; Answer := the answer as received.
void CommandDumpLine(Exchange& ex, const QByteArray& dump) {
    ex.SetResultLine(dump + Exchange::Text(u"Příkaz : ") + ex.BodyFrom(0).left(1));
    ex.answer = ex.state.ReceiveResult;
}

Finished DecodeCommandDump(Exchange& ex) {
    ex.state.TransactionText = DecimalCodes(ex.state.ReceiveResult);
    CommandDumpLine(ex, ex.state.TransactionText);
    return ex.FinishLogged();
}

Finished DecodeParameterBlock(Exchange& ex) {
    ex.state.TransactionText = DecimalCodes(ex.state.ReceiveResult);
    if (ex.CarriesNoData()) return EndAtOnce(ex);
    ex.RequireBody(ParameterBodyLength);
    ex.StoreBodyInFrameValues();
    AerosolReplies& a = Aerosol(ex);
    for (int i = 0; i < 3; ++i) {
        a.AerosolRoiLeftLow[i] = ex.BodyByte(1 + i);
        a.AerosolRoiLeftHigh[i] = ex.BodyByte(4 + i);
        a.AerosolRoiRightLow[i] = ex.BodyByte(7 + i);
        a.AerosolRoiRightHigh[i] = ex.BodyByte(10 + i);
    }
    a.AerosolGainLeft = ex.BodyByte(13);
    a.AerosolGainRight = ex.BodyByte(14);
    CommandDumpLine(ex, ex.state.TransactionText);
    return ex.FinishLogged();
}

Finished DecodeSpectrum(Exchange& ex) {
    ex.state.TransactionText = DecimalCodes(ex.state.ReceiveResult);
    if (ex.CarriesNoData()) return EndAtOnce(ex);
    ex.RequireBody(SpectrumBodyLength);
    const qint16 extra = ex.BodySignedWord(201, "doba spektra");
    ex.StoreBodyInFrameValues();
    AerosolReplies& a = Aerosol(ex);
    const char side = ex.state.CurrentCommand.back();
    if (side == 'L' || side == 'P') {
        auto& channels = a.AerosolSpectra[side == 'L' ? AerosolReplies::Left : AerosolReplies::Right];
        for (int c = 0; c < AerosolReplies::SpectrumChannels; ++c) channels[c] = ex.BodyWord(2 * c + 1);
    }
    a.AerosolSpectrumExtra = extra;
    a.AerosolMeasuring = ex.BodyByte(203) > 0;
    CommandDumpLine(ex, ex.state.TransactionText);
    ex.station.status.SetPanelText(1, QStringLiteral("Spektrum přečteno."));
    return ex.FinishLogged();
}

// The status text the transaction started with (panel 1 holds it with " - Odp Ok!").
QString StartingStatusText(const Exchange& ex) {
    QString text = ex.station.status.PanelText(1);
    const QString ok = QStringLiteral(" - Odp Ok!");
    if (text.endsWith(ok)) text.chop(ok.size());
    return text;
}

Finished DecodeDataRecord(Exchange& ex) {
    const QByteArray dump = DecimalCodes(ex.state.ReceiveResult);
    ex.state.TransactionText = dump;
    if (ex.CarriesNoData()) return EndAtOnce(ex);
    ex.RequireBody(DataBodyLength);
    const qint16 records = ex.BodySignedWord(7, "počet záznamů");
    const std::array<qint32, 6> counts{Counter(ex, 9),  Counter(ex, 13), Counter(ex, 17),
                                       Counter(ex, 21), Counter(ex, 25), Counter(ex, 29)};
    ex.StoreBodyInFrameValues();
    AerosolReplies& a = Aerosol(ex);
    a.AerosolMeasuringTime = ex.BodyWord(1);
    a.AerosolFlow = ex.BodyWord(3);
    // Tenths of a degree; a reading above 50 deg C is the monitor's sensor out of order and
    // stands in as 20.
    const double temperature = numbers::RoundHalfEven(ex.BodyWord(5) / 10.0);
    a.AerosolTemperature = qint16(temperature > 50 ? 20 : temperature);
    a.AerosolRecordCount = records;
    a.AerosolCountS1L = counts[0];
    a.AerosolCountS2L = counts[1];
    a.AerosolCountS3L = counts[2];
    a.AerosolCountS1P = counts[3];
    a.AerosolCountS2P = counts[4];
    a.AerosolCountS3P = counts[5];
    a.AerosolMeasuring = ex.BodyByte(33) > 0;

    QByteArray line = ex.AddressedText(dump) + "\r\n BLY02 data : Tm = " +
                      Number(a.AerosolMeasuringTime) + " [s] F = " + Number(qint64(a.AerosolFlow)) +
                      " [ml/min] T = " + Number(a.AerosolTemperature) + Exchange::Text(u" [°C] Poč.Záz. = ") +
                      Number(a.AerosolRecordCount) + "\r\n";
    line += "S1L = " + Number(a.AerosolCountS1L) + " [imp] S2L = " + Number(a.AerosolCountS2L) +
            " [imp] S3L = " + Number(a.AerosolCountS3L) + " [imp] \r\n";
    line += "S1P = " + Number(a.AerosolCountS1P) + " [imp] S2P = " + Number(a.AerosolCountS2P) +
            " [imp] S3P = " + Number(a.AerosolCountS3P) + " [imp] ";
    line += Exchange::Text(a.AerosolMeasuring ? u"\r\nMěření : ANO\r\n" : u"\r\nMěření : NE\r\n");
    ex.state.LastResultLine = line;
    ex.answer = dump;
    ex.state.ReceiveResult.clear();
    ex.station.status.SetPanelText(1, StartingStatusText(ex) + QStringLiteral(" Adresa:") +
                                          QString::fromLatin1(ex.SignedAddress()) +
                                          QStringLiteral(" Odpověď Ok!"));
    return ex.FinishLogged();
}

// "S" and the side, "L" (left) or "P" (right); the side selects the decoder's target. Any
// other side is refused before sending: the answer would fill neither spectrum.
void BuildSpectrumRequest(Exchange& ex) {
    const QByteArray side = ex.answer;
    if (side != "L" && side != "P")
        Exchange::Fail(QStringLiteral("strana spektra \"%1\" není L ani P").arg(cp1250::Decode(side)));
    ex.command = "S" + side;
    ex.state.CurrentCommand = "S_BLY02" + side;
}

// The parameter block goes into the monitor as it is: a block of another length would put
// every byte after the gap into the wrong window.
void BuildParameterWrite(Exchange& ex) {
    if (ex.answer.size() != ParameterBlockSize)
        Exchange::Fail(QStringLiteral("blok parametrů má %1, má mít %2")
                           .arg(czech::Counted(ex.answer.size(), czech::Bytes)).arg(ParameterBlockSize));
    ex.command = "W" + ex.answer;
}

void BuildMeasurementStart(Exchange& ex) {
    const qint32 seconds = Aerosol(ex).AerosolMeasuringTime;
    if (seconds < 0 || seconds > 65535)
        Exchange::Fail(QStringLiteral("doba měření %1 s není 0..65535").arg(seconds));
    ex.command = QByteArray("M") + char(seconds / 256) + char(seconds % 256);
}

void BuildFlowSetpoint(Exchange& ex) {
    qint16& setpoint = Aerosol(ex).AerosolFlowSetpoint;
    setpoint = qint16(std::clamp<int>(setpoint, 0, 255));
    ex.command = QByteArray("d") + char(setpoint);
}

}  // namespace

void RegisterAerosolMonitorCommands(CommandTable& table) {
    using B = CommandTable;
    constexpr TimeoutClass mechanics = TimeoutClass::Mechanics;
    table.Add(FramedCode("C_BLY02", B::FixedBody("C"), DecodeDeviceText));
    table.Add(FramedCode("S_BLY02", BuildSpectrumRequest));
    table.Add(FramedCode("S_BLY02L", {}, DecodeSpectrum));
    table.Add(FramedCode("S_BLY02P", {}, DecodeSpectrum));
    table.Add(FramedCode("WP_BLY02", BuildParameterWrite, DecodeCommandDump));
    table.Add(FramedCode("RP_BLY02", B::FixedBody("R"), DecodeParameterBlock));
    table.Add(FramedCode("R_BLY02", BuildMeasurementStart, DecodeCommandDump));
    table.Add(FramedCode("X_BLY02", B::FixedBody("x"), DecodeCommandDump, mechanics));
    table.Add(FramedCode("UvoP_BLY02", B::FixedBody("s"), DecodeCommandDump, mechanics));
    table.Add(FramedCode("P_BLY02", B::FixedBody("P"), DecodeCommandDump, mechanics));
    table.Add(FramedCode("PriP_BLY02", B::FixedBody("sp"), DecodeCommandDump, mechanics));
    table.Add(FramedCode("T_BLY02", B::FixedBody("T"), {}, mechanics));
    table.Add(FramedCode("F_BLY02", BuildFlowSetpoint, DecodeCommandDump));
    table.Add(FramedCode("D_BLY02", B::FixedBody("n"), DecodeDataRecord));
}

}  // namespace comm
