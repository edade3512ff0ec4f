#include "comm/ModuleInterfaceCommands.h"
#include "comm/CommandFamilies.h"
#include "comm/DeviceEncodings.h"
#include "comm/Exchange.h"
#include "comm/FramedCode.h"
#include "comm/ReplyTexts.h"
#include "comm/TransactionState.h"
#include "shell/Station.h"

// The module interfaces QN_ELB8 (eight inputs, "D8"), QN_ELB2 (inputs 1 and 2, "D1"/"D2")
// and QN_ELB1 (one input, "D3", sent as "D1").

namespace comm {

namespace {

constexpr int kD8AnswerSize = 22;  // "@", 0, address, LEN 17, "D", 8 words, checksum

Finished DecodeAllInputs(Exchange& ex) {
    auto& values = ex.state.Replies<ModuleInterfaceReplies>().InputChannelValues;
    if (ex.state.ReceiveResult.size() < kD8AnswerSize || ex.BodyLength() < 17) {
        values.fill(-1);
        Exchange::Fail(QString::fromUtf8("QN_ELB8 - odpověď nepřišla kompletní."));
    }
    QByteArray lines;
    for (int i = 1; i <= 8; ++i) {
        values[i - 1] = ex.BodyWord(2 * i - 1);
        lines += " N (" + QByteArray::number(i) + ") =" + replytexts::Padded(values[i - 1], 9) + "\r\n";
    }
    // The eight lines end with their own CR LF.
    ex.state.LastResultLine = ex.AddressedText("QN_ELB8 data\r\n" + lines);
    ex.answer = "QN_ELB8 data Ok.";
    return ex.FinishCleared();
}

Finished DecodeOneInput(Exchange& ex) {
    // Body bytes 0 and 1 name the input, the reading is the last two: an answer of fewer than
    // four body bytes has no reading of its own.
    ex.RequireBody(4);
    const QByteArray body = ex.BodyFrom(0);
    ex.station.archive.RecordValue = float(BigEndianWord(body.right(2)));
    ex.answer = body.left(2) + replytexts::Padded(qint64(ex.station.archive.RecordValue), 9);
    ex.SetResultLine(ex.answer);
    return ex.FinishCleared();
}

}  // namespace

void RegisterModuleInterfaceCommands(CommandTable& table) {
    using B = CommandTable;
    table.Add(FramedCode("D8", B::FixedBody("D"), DecodeAllInputs));
    table.Add(FramedCode("D1", B::FixedBody("D1"), DecodeOneInput));
    table.Add(FramedCode("D2", B::FixedBody("D2"), DecodeOneInput));
    // The one-input interface is asked exactly like input 1 of the two-input one.
    table.Add(FramedCode("D3", B::FixedBody("D1"), DecodeOneInput));
}

}  // namespace comm
