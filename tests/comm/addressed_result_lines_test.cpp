// The line each family's decoder leaves, as the communication log file and the status bar
// get it from devices at one-, two- and three-digit bus addresses: a line that begins "A:"
// writes the address with a place for its sign ("A: 20"), whatever the family; the module's
// "VASK ADR:" lines and the panel's clock status write it without.
#include "comm/DataModuleCommands.h"
#include "comm/FamilyHarness.h"
#include "comm/PanelCommands.h"
#include "comm/SpectroProbeCommands.h"
#include <functional>

using namespace familytest;

namespace {

struct AddressedCase {
    const char* name;
    QByteArray code;
    int address;
    QByteArray parameter;
    std::function<void(FamilyStation&)> setUp;
    QByteArray requestBody;  // what the request body begins with, to script the answer
    QByteArray answerBody;
    QByteArray logText;      // after the stamp and the tab; "%" the answer dump
    QString status;          // status panel 1 afterwards ("%" the dump); empty: not checked
};

QByteArray ChannelConfig() {
    return Bytes({3, 1, 12}) + Bytes({0x00, 0x64, 0x00, 0xC8}) + "1" + "SONDA 7        " +
           Bytes({0, 10});
}

const QList<AddressedCase>& Cases() {
    static const QList<AddressedCase> cases = {
        {"KOB2 activity", "KOB2_A", 20, {}, {}, "D", Bytes({'D', 0x21, 0x2C}),
         "A: 20 KOB2 A=30000 %", {}},
        {"KOB3 channel count", "KOB3_K1", 24, {}, {}, "N",
         Bytes({'N', 0, 60, 0, 0, 1, 0, 0, 0, 0, 2}), "A: 24 KOB3 K1=256 %", {}},
        {"KOB3 parameters, the line without CR LF", "KOB3_R", 24, {}, {}, "R",
         Bytes({'R', 0, 24, 0, 20, 0, 40, 0, 100}),
         "A: 24\r\n KOB3 Adresa=24\r\n KOB3 L_roi=20\r\n KOB3 P_roi=40\r\n KOB3 Vys_N=100", {}},
        {"KOB3 write", "KOB3_W", 120, {}, {}, "W", "W", "A: 120 KOB2/3 %", {}},
        {"panel clock set", "Hn_HUR16", 17, {}, {}, "H", "Hn", "A: 17   %",
         QStringLiteral("A: 17   %")},
        {"panel clock read: its status keeps the bare address", "H_HUR16", 17, {}, {}, "H",
         Bytes({'H', 5, 3, 26, 14, 7, 60}), "A: 17   5.3.2026 14:07 Cas_k=60[s]",
         QStringLiteral("Panel HUR16 čas A:17   5.3.2026 14:07 Cas_k=60[s]")},
        {"panel record count", "z_HUR16", 17, {}, {}, "z", Bytes({'z', 0, 2}),
         Cp("A: 17   Počet záznamů v HUR16 je :2"), {}},
        {"panel clearing answered shortly", "Z_HUR16", 17, {},
         [](FamilyStation& s) { s.comm().FrameValues[1] = s.comm().FrameValues[2] = 0; }, "Z",
         Bytes({'Z', 'K'}), "A: 17 K", {}},
        {"panel channel written", "W_HUR16", 17, ChannelConfig(), {}, "S", "SW", "A: 17   %",
         QStringLiteral("A: 17   %")},
        {"panel channel read", "R_HUR16", 17, Bytes({7}), {}, "S", "R" + ChannelConfig(),
         "A: 17   Adresa:3, Pod-Adresa:1, Typ:12",
         QStringLiteral("A: 17   Adresa:3, Pod-Adresa:1, Typ:12")},
        {"module activation flags", "A_VASK", 5, {}, {}, "A", Bytes({'A', 0}), "A: 5 %", {}},
        {"module clock set", "K_VASK", 3, {}, {}, "K", Bytes({'K', 0}), "A: 3 %", {}},
        {"module channel data keeps its own head", "D_VASK", 5, {},
         [](FamilyStation& s) { s.comm().FrameValues[1] = 3; }, "D",
         Bytes({'D', 3, 2, 0x10, 0x64, 0x10, 0x7B}), Cp("VASK ADR:5 Kanál:3 typ:2 limit:1000 data:1230"),
         {}},
        {"module record count keeps its own head", "Zp_VASK", 5, {},
         [](FamilyStation& s) { s.comm().FrameValues[3] = 1; }, "Z", Bytes({'Z', 0, 7}),
         Cp("VASK ADR:5 Počet záznamů: 7"), {}},
    };
    return cases;
}

}  // namespace

TEST(AddressedResultLines, LogAndStatusWriteTheAddressAsTheirLinesDo) {
    for (const AddressedCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        s.comm().CommLogEnabled = 1;
        sim::ScriptedDevice* device = s.device;
        if (c.address != FamilyStation::kAddress)
            device = static_cast<sim::ScriptedDevice*>(
                s.line->addDevice(std::make_unique<sim::ScriptedDevice>(c.address)));
        device->script(c.requestBody, {sim::SimAnswer::body(c.answerBody)});
        if (c.setUp) c.setUp(s);
        s.Run(c.code, c.parameter, c.address);

        const QByteArray dump = Dump(AnswerFrame(c.address, c.answerBody));
        QByteArray text = c.logText;
        text.replace("%", dump);
        // A text ending in CR LF is logged without it; the log adds its own line end.
        EXPECT_EQ(s.temp.ReadFile("LOG_ZOLTS.TXT"), "05.03.26 14:07:09\t" + text + "\r\n");
        EXPECT_TRUE(s.comm().monitor.Answers().contains(cp1250::Decode(text)))
            << s.comm().monitor.Answers().toStdString();
        if (!c.status.isEmpty()) {
            QString status = c.status;
            status.replace(u'%', QString::fromLatin1(dump));
            EXPECT_EQ(s.station->status.PanelText(1), status);
        }
    }
}
