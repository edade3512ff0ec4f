#include "comm/CommandFamilies.h"
#include "comm/Exchange.h"
#include "comm/FramedCode.h"
#include "comm/ReplyTexts.h"
#include "comm/TransactionState.h"
#include "shell/Station.h"

// The QN_OJ1 module input: a dose rate as the devices' two-byte decimal number, read with
// "D_QN_OJ1" by the cycle and with "D_OJ" (plus the test window's payload) by its window.

namespace comm {

namespace {

Finished DecodeModuleInputValue(Exchange& ex) {
    ex.RequireBody(3);
    const QByteArray whole = replytexts::Whole(ex.BodyDecimalFloat16(1));
    ex.answer = QByteArray(1, char(ex.BodyByte(0))) + whole;
    ex.station.archive.RecordValue = float(whole.toDouble());
    ex.SetResultLine(ex.answer);
    return ex.FinishCleared();
}

}  // namespace

void RegisterModuleInputCommands(CommandTable& table) {
    table.Add(FramedCode("D_QN_OJ1", CommandTable::FixedBody("D"), DecodeModuleInputValue));
    table.Add(FramedCode("D_OJ", CommandTable::BodyWithAnswer("D"), DecodeModuleInputValue));
}

}  // namespace comm
