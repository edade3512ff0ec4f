#include "comm/SpectroProbeCommands.h"
#include "comm/CommandFamilies.h"
#include "comm/CommandTable.h"
#include "comm/Exchange.h"
#include "comm/FramedCode.h"
#include "comm/ReplyTexts.h"
#include "comm/TransactionState.h"
#include "common/Numbers.h"
#include "shell/Station.h"

// The spectrometric probes KOB2 (three count channels and an activity output) and KOB3 (two
// count channels). Every answer is checked for its whole length before any reply variable
// is written: a short answer is a failure, never a reading made of an earlier answer's bytes.

namespace comm {

namespace {

using replytexts::DecimalCodes;
using replytexts::Whole;

// The probe's "read parameters" frame of the KOB2 goes to this bus address whatever the
// probe's own address is; the answer still comes from the probe's address.
constexpr int Kob2ParameterDestination = 200;

SpectroReplies& Spectro(Exchange& ex) { return ex.state.Replies<SpectroReplies>(); }

double Count32(Exchange& ex, int k) {
    return double(quint32(ex.BodyByte(k)) << 24 | quint32(ex.BodyByte(k + 1)) << 16 |
                  quint32(ex.BodyByte(k + 2)) << 8 | ex.BodyByte(k + 3));
}

Finished DecodeActivity(Exchange& ex) {
    if (ex.CarriesNoData()) return ex.FinishWithoutData();
    ex.RequireBody(3);
    ex.StoreBodyInFrameValues();
    const float activity = float(ex.BodyDecimalFloat16(1));
    ex.station.archive.RecordValue = activity;
    const QByteArray dump = DecimalCodes(ex.state.ReceiveResult);
    ex.answer = dump;
    ex.SetResultLine("KOB2 A=" + Whole(activity) + " " + dump);
    return ex.FinishCleared();
}

// The count codes: "KOB2_K1" .. "KOB3_K2". The channel is the code's last digit.
Finished DecodeCounts(Exchange& ex) {
    if (ex.CarriesNoData()) return ex.FinishWithoutData();
    const QByteArray& code = ex.state.CurrentCommand;
    const bool kob2 = code.startsWith("KOB2");
    const int channel = code.back() - '0';
    ex.RequireBody(kob2 ? 15 : 11);
    ex.StoreBodyInFrameValues();
    SpectroReplies& s = Spectro(ex);
    s.SpectroMinutes = ex.BodyWord(1);
    s.SpectroCountK1 = Count32(ex, 3);
    s.SpectroCountK2 = Count32(ex, 7);
    if (kob2) s.SpectroCountK3 = Count32(ex, 11);
    const double count = channel == 1 ? s.SpectroCountK1 : channel == 2 ? s.SpectroCountK2
                                                                        : s.SpectroCountK3;
    ex.station.archive.RecordValue = float(count);
    const QByteArray dump = DecimalCodes(ex.state.ReceiveResult);
    ex.answer = dump;
    ex.SetResultLine(code.left(4) + " K" + QByteArray::number(channel) + "=" +
                          Whole(ex.station.archive.RecordValue) + " " + dump);
    return ex.FinishCleared();
}

Finished DecodeKob2Parameters(Exchange& ex) {
    if (ex.CarriesNoData()) return ex.FinishWithoutData();
    ex.RequireBody(15);
    const quint16 kf = ex.BodyWord(11);
    if (kf > 32767) Exchange::Fail(QStringLiteral("KF = %1 se nevejde do 16 bitů").arg(kf));
    ex.StoreBodyInFrameValues();
    SpectroReplies& s = Spectro(ex);
    // Of the first five words only the low byte is the value.
    s.SpectroAddress = ex.BodyByte(2);
    s.SpectroD1 = ex.BodyByte(4);
    s.SpectroD2 = ex.BodyByte(6);
    s.SpectroD3 = ex.BodyByte(8);
    s.SpectroVN = ex.BodyByte(10);
    s.SpectroKF = qint16(kf);
    s.SpectroBackground = ex.BodyWord(13);
    auto n = [](qint64 v) { return QByteArray::number(v); };
    ex.SetResultLine("\r\n KOB2 Adresa=" + n(s.SpectroAddress) + "\r\n KOB2 L_roi=" +
                              n(s.SpectroD1) + "\r\n KOB2 P_roi=" + n(s.SpectroD2) +
                              "\r\n KOB2 Pp_roi=" + n(s.SpectroD3) + "\r\n KOB2 Vys_N=" +
                              n(s.SpectroVN) + "\r\n KOB2 KF_KOB2=" + n(s.SpectroKF) +
                              "\r\n KOB2 Poza=" + n(qint64(s.SpectroBackground)),
                          "");
    return ex.FinishLogged();
}

Finished DecodeKob3Parameters(Exchange& ex) {
    if (ex.CarriesNoData()) return ex.FinishWithoutData();
    ex.RequireBody(9);
    ex.StoreBodyInFrameValues();
    SpectroReplies& s = Spectro(ex);
    s.SpectroAddress = ex.BodyByte(2);
    s.SpectroD1 = ex.BodyByte(4);
    s.SpectroD2 = ex.BodyByte(6);
    s.SpectroVN = ex.BodyByte(8);
    auto n = [](qint64 v) { return QByteArray::number(v); };
    // This line alone ends without CR LF.
    ex.state.LastResultLine = ex.AddressedText("\r\n KOB3 Adresa=" + n(s.SpectroAddress) +
                                                   "\r\n KOB3 L_roi=" + n(s.SpectroD1) +
                                                   "\r\n KOB3 P_roi=" + n(s.SpectroD2) +
                                                   "\r\n KOB3 Vys_N=" + n(s.SpectroVN),
                                               "");
    return ex.FinishLogged();
}

Finished DecodeWriteAnswer(Exchange& ex) {
    ex.SetResultLine("KOB2/3 " + DecimalCodes(ex.state.ReceiveResult));
    return ex.FinishLogged();
}

char ParameterByte(qint64 value, const char* what) {
    if (value < 0 || value > 255)
        Exchange::Fail(QStringLiteral("%1 = %2 není 0..255").arg(QString::fromUtf8(what)).arg(value));
    return char(value);
}

// The start both probe generations share in their parameter write: "W", the address and
// the D1 and D2 thresholds, each after a zero byte.
QByteArray WriteBlockStart(const SpectroReplies& s) {
    QByteArray body("W");
    body += '\0';
    body += char(s.SpectroAddress);
    body += '\0';
    body += ParameterByte(s.SpectroD1, "D1");
    body += '\0';
    body += ParameterByte(s.SpectroD2, "D2");
    return body;
}

void BuildKob2Write(Exchange& ex) {
    const SpectroReplies& s = Spectro(ex);
    if (s.SpectroKF < 0) Exchange::Fail(QStringLiteral("KF = %1 není 0..32767").arg(s.SpectroKF));
    const double background = numbers::RoundHalfEven(s.SpectroBackground);
    if (!(background >= 0 && background <= 65535))
        Exchange::Fail(QStringLiteral("pozadí %1 není 0..65535").arg(s.SpectroBackground));
    const int b = int(background);
    QByteArray body = WriteBlockStart(s);
    body += '\0';
    body += ParameterByte(s.SpectroD3, "D3");
    body += '\0';
    body += ParameterByte(s.SpectroVN, "VN");
    body += char(s.SpectroKF / 256);
    body += char(s.SpectroKF % 256);
    body += char(b / 256);
    body += char(b % 256);
    // Two fixed words the probe expects at the end of the block.
    body += QByteArray("\x00\x0A\x00\x1E", 4);
    ex.command = body;
}

void BuildKob3Write(Exchange& ex) {
    const SpectroReplies& s = Spectro(ex);
    QByteArray body = WriteBlockStart(s);
    body += '\0';
    body += ParameterByte(s.SpectroVN, "VN");
    ex.command = body;
}

}  // namespace

void RegisterSpectrometricProbeCommands(CommandTable& table) {
    using B = CommandTable;
    table.Add(FramedCode("KOB2_A", B::FixedBody("D"), DecodeActivity));
    for (const char* code : {"KOB2_K1", "KOB2_K2", "KOB2_K3", "KOB3_K1", "KOB3_K2"})
        table.Add(FramedCode(code, B::FixedBody("N"), DecodeCounts));
    CommandSpec kob2Read = FramedCode("KOB2_R", B::FixedBody("R"), DecodeKob2Parameters);
    kob2Read.destination = Kob2ParameterDestination;
    table.Add(kob2Read);
    table.Add(FramedCode("KOB3_R", B::FixedBody("R"), DecodeKob3Parameters));
    table.Add(FramedCode("KOB2_W", BuildKob2Write, DecodeWriteAnswer));
    table.Add(FramedCode("KOB3_W", BuildKob3Write, DecodeWriteAnswer));
}

}  // namespace comm
