/*
 * Registers the general framed codes "C", "AW", "AR" and "R", each sending a fixed body or a body
 * followed by the caller's Answer. "C" and "AR" take the text after the echo byte as Answer and
 * the result line; "C" also shows it on the status panel in CP1250.
 */
#include "comm/GeneralCommands.h"
#include "comm/CommandFamilies.h"
#include "comm/CommandTable.h"
#include "comm/TransactionState.h"
#include "common/Cp1250.h"

namespace comm {

Finished DecodeDeviceText(Exchange& ex) {
    const QByteArray text = ex.BodyFrom(1);
    ex.state.ReceiveResult = text;
    ex.SetResultLine(text);
    ex.AppendStatus(" :" + cp1250::Decode(text));
    // Emptied before Answer is written, so a caller that passes ReceiveResult itself as
    // Answer receives the text too.
    ex.state.ReceiveResult.clear();
    ex.answer = text;
    ex.WriteLog(ex.state.LastResultLine);
    return ex.FinishShown();
}

// Unlike DecodeDeviceText, it leaves the text in ReceiveResult and adds nothing to the status
// panel.
static Finished DecodeAddressRead(Exchange& ex) {
    const QByteArray text = ex.BodyFrom(1);
    ex.state.ReceiveResult = text;
    ex.SetResultLine(text);
    ex.answer = text;
    return ex.FinishLogged();
}

void RegisterGeneralCommands(CommandTable& table) {
    table.Add({.code = "C", .build = CommandTable::FixedBody("C"), .decode = DecodeDeviceText});
    table.Add({.code = "AW", .build = CommandTable::BodyWithAnswer("AW")});
    table.Add({.code = "AR", .build = CommandTable::FixedBody("AR"), .decode = DecodeAddressRead});
    table.Add({.code = "R", .build = CommandTable::FixedBody("R")});
}

}  // namespace comm
