// The command index as a whole: every code a caller may send is accepted, with the framing
// and the time-out class its family gives it, and nothing else is.
#include "comm/CommandTable.h"
#include "comm/ProbeTransaction.h"
#include "comm/TransactionState.h"
#include "support/TempStation.h"
#include <gtest/gtest.h>

// The tests live in the namespace they test: its names stay out of the other test files.
namespace comm {

namespace {

QList<QByteArray> IndexCodes() {
    QList<QByteArray> codes = {
        "AR_TEZA", "AW_TEZA", "DA_TEZA", "SA_TEZA", "TO_TEZA", "GELMA",
        "C_BLY02", "S_BLY02", "WP_BLY02", "RP_BLY02", "R_BLY02", "UvoP_BLY02", "PriP_BLY02",
        "X_BLY02", "P_BLY02", "D_BLY02", "F_BLY02", "T_BLY02",
        "OMRA", "D_DAX2", "OV_1", "D_XE14",
        "KOB2_A", "KOB2_K1", "KOB2_K2", "KOB2_K3", "KOB3_K1", "KOB3_K2", "KOB2_R", "KOB3_R",
        "KOB2_W", "KOB3_W",
        "D_PANEL", "S_PANEL", "Hn_HUR16", "H_HUR16", "z_HUR16", "Z_HUR16", "W_HUR16", "R_HUR16",
        "X_HUR16",
        "D8", "D1", "D2", "D3",
        "A_VASK", "D_VASK", "I_VASK", "K_VASK", "L_VASK", "M_VASK", "R_VASK", "S_VASK", "T_VASK",
        "X_VASK", "Y_VASK", "Zp_VASK", "Zt_VASK", "Zd_VASK",
        "N_ZI16", "V_ZI16", "N_TRV3D", "L_TRV3D", "R_TRV3D", "W_TRV3D", "D_TRV3D",
        "N", "Z", "T", "LRV", "LRP", "LWP", "TW", "Tw",
        "RLRP", "RLWP", "SC1", "RN", "RZ", "RR", "SA", "SB",
        "D_QN_OJ1", "D_OJ", "C", "AW", "AR", "R",
    };
    for (char n : {1, 2, 3}) codes << QByteArray("LRL") + n << QByteArray("LRLw") + n;
    for (char n : {0, 1}) codes << QByteArray("LRT") + n << QByteArray("LRTw") + n;
    return codes;
}

// What a code is sent with where the "1" in Answer (and FrameValues all 1) will not do.
struct SendParameters {
    QByteArray answer;  // the parameter in Answer
    QString input;      // the operator's reply to the builder's input box; empty: none asked
};

SendParameters ParametersOf(const QByteArray& code) {
    if (code == "AW_TEZA") return {"1", QStringLiteral("7")};  // the sampler's new address
    if (code == "S_BLY02") return {"L", {}};                   // a spectrum side
    if (code == "WP_BLY02") return {QByteArray(14, '\1'), {}}; // the monitor's whole block
    return {"1", {}};
}

}  // namespace

TEST(CommandIndex, EveryCodeOfTheIndexCanBeSent) {
    TempStation t;
    const CommandTable& table = t.station->comm.commands;
    for (const QByteArray& code : IndexCodes()) {
        const CommandSpec* spec = table.Find(code);
        ASSERT_NE(spec, nullptr) << code.toHex().toStdString();
        EXPECT_TRUE(bool(spec->build)) << code.toStdString();
    }
    // Near misses are not codes: the last byte out of range, another letter case.
    for (const QByteArray& other : {QByteArray("LRL\x04"), QByteArray("LRT\x02"), QByteArray("c"),
                                    QByteArray("n_zi16"), QByteArray("TW ")}) {
        const CommandSpec* spec = table.Find(other);
        EXPECT_TRUE(spec == nullptr || !spec->build) << other.toHex().toStdString();
    }
}

// What goes on the line and how long the transaction waits follow the code that the request
// builder leaves in CurrentCommand.
TEST(CommandIndex, FramingAndTimeoutClassesOfTheCodes) {
    const QList<QByteArray> unframed = {"N_ZI16", "V_ZI16", "GELMA", "AR_TEZA", "AW_TEZA",
                                        "DA_TEZA", "SA_TEZA", "TO_TEZA"};
    const QList<QByteArray> mechanics = {"P_BLY02", "UvoP_BLY02", "PriP_BLY02", "X_BLY02", "T_BLY02"};
    TempStation t;
    Station& station = *t.station;
    station.comm.FrameValues.fill(1);
    for (const QByteArray& code : IndexCodes()) {
        SCOPED_TRACE(code.toHex().toStdString());
        const SendParameters parameters = ParametersOf(code);
        if (!parameters.input.isEmpty()) t.prompt.inputs.push_back(parameters.input);
        QByteArray command = code;
        QByteArray answer = parameters.answer;
        QString folder;
        const TransactionEnd end = ProbeTransaction(station, command, answer, 5, QString(), 100,
                                                    QStringLiteral("RANDOM"), folder);
        const CommandSpec* current = station.comm.commands.Find(station.comm.CurrentCommand);
        ASSERT_NE(current, nullptr);
        // A builder that refused what it was given leaves nothing of the code to check.
        if (end != TransactionEnd::NothingSent) {
            ADD_FAILURE() << "the builder refused its parameters; nothing of the code was checked";
            continue;
        }
        EXPECT_EQ(current->Framed(), !unframed.contains(code));
        if (current->Framed()) EXPECT_TRUE(command.startsWith('@'));
        const TimeoutClass expected =
            mechanics.contains(code)                          ? TimeoutClass::Mechanics
            : code == "Z"                                     ? TimeoutClass::Short
            : code == "S_PANEL" || code == "D_PANEL"          ? TimeoutClass::NoAnswer
            : code == "T" || code == "TW" || code == "Tw"     ? TimeoutClass::Unanswered
                                                              : TimeoutClass::Standard;
        EXPECT_EQ(int(current->timeout), int(expected));
    }
}

}  // namespace comm
