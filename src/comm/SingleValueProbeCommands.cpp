#include "comm/SingleValueProbeCommands.h"
#include "comm/CommandFamilies.h"
#include "comm/DeviceEncodings.h"
#include "comm/Exchange.h"
#include "comm/FramedCode.h"
#include "comm/ReplyTexts.h"
#include "comm/TransactionState.h"
#include "shell/Station.h"
#include <cmath>

// Probes that give one reading per cycle to the request "D": the current-input module
// QN_OMRA (ZN123 probe), the DAX2, the OV_1 current probe and the XE14.

namespace comm {

namespace {

// The answer's LEN byte. An answer with fewer than 2 body bytes carries no value: the
// transaction ends without a result line and without touching Answer or RecordValue.
int AnswerLength(const Exchange& ex) {
    const QByteArray& a = ex.state.ReceiveResult;
    return a.size() > 3 ? quint8(a[3]) : 0;
}

// Every body byte k into FrameValues(k), as the service windows read them.
void StoreBodyBytes(Exchange& ex) {
    const int len = ex.BodyLength();
    if (len > int(ex.state.FrameValues.size()))
        Exchange::Fail(QStringLiteral("LEN %1 je větší než přijatá data").arg(len));
    for (int k = 0; k < len; ++k) ex.state.FrameValues[k] = ex.BodyByte(k);
}

enum class ValueProbe { Zn123, Ov1 };

Finished DecodeValueWord(Exchange& ex, ValueProbe probe) {
    const QByteArray dump = replytexts::DecimalCodes(ex.state.ReceiveResult);
    const int len = AnswerLength(ex);
    ex.state.FrameValues[3] = len;
    if (len <= 1) return ex.FinishShown();
    // Both bytes of the value word must be there; a missing low byte would otherwise be
    // taken from whatever an earlier answer left in FrameValues.
    ex.RequireBody(3);
    StoreBodyBytes(ex);
    const int b1 = int(ex.state.FrameValues[1]);
    const int b2 = int(ex.state.FrameValues[2]);
    const double value = double((b1 % 16) * 256 + b2) * std::pow(10.0, b1 / 16);
    ex.station.archive.RecordValue = float(value);
    const double stored = ex.station.archive.RecordValue;
    if (probe == ValueProbe::Zn123)
        ex.SetResultLine("ZN123 DER=" + replytexts::Whole(stored) + " nSv/h  -> " + dump);
    else
        ex.SetResultLine("OV1 I=" + replytexts::OneDecimal(stored) + " " + dump);
    ex.answer = dump;
    return ex.FinishCleared();
}

Finished DecodeDax2(Exchange& ex) {
    static constexpr const char* kNames[5] = {"P(GM)", "P(IK)", "IMP(GM)", "IMP(IK)", "T(DAX2)"};
    const QByteArray dump = replytexts::DecimalCodes(ex.state.ReceiveResult);
    if (AnswerLength(ex) < 2) return ex.FinishShown();
    ex.RequireBody(22);
    DaxData record;
    record.Status = ex.BodyByte(1);
    for (int i = 0; i < 5; ++i) {
        const int a = 2 + 4 * i;
        // Counters are 32-bit signed numbers: 2^31 or more cannot be held.
        if (ex.BodyByte(a) >= 0x80)
            Exchange::Fail(QStringLiteral("čítač DAX2 %1 je 2^31 nebo víc").arg(QLatin1String(kNames[i])));
        record.Counters[i] = qint32(quint32(ex.BodyByte(a)) << 24 | quint32(ex.BodyByte(a + 1)) << 16 |
                                    quint32(ex.BodyByte(a + 2)) << 8 | ex.BodyByte(a + 3));
    }
    StoreBodyBytes(ex);
    ex.state.Replies<DaxData>() = record;
    ex.station.archive.RecordValue = float(record.Counters[0]);
    QByteArray text = "DAX2 - STATUS : " + ToBinaryText(record.Status) + "    ";
    for (int i = 0; i < 5; ++i)
        text += QByteArray(kNames[i]) + " = " + QByteArray::number(record.Counters[i]) + " ";
    ex.SetResultLine(text);
    ex.answer = dump;
    return ex.FinishCleared();
}

}  // namespace

void RegisterSingleValueProbeCommands(CommandTable& table) {
    using B = CommandTable;
    table.Add(FramedCode("OMRA", B::FixedBody("D"),
                         [](Exchange& ex) { return DecodeValueWord(ex, ValueProbe::Zn123); }));
    table.Add(FramedCode("OV_1", B::FixedBody("D"),
                         [](Exchange& ex) { return DecodeValueWord(ex, ValueProbe::Ov1); }));
    table.Add(FramedCode("D_DAX2", B::FixedBody("D"), DecodeDax2));
    // The XE14 is asked like the other single-value probes, "D" with its own length byte;
    // its answer is only shown as the default decoder's dump.
    table.Add(FramedCode("D_XE14", B::FixedBody("D")));
}

}  // namespace comm
