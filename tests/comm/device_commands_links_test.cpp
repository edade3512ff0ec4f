// Every code of these families that the measurement cycle and its information window send,
// end to end against the simulator's device models: over UDP, over a serial line (a
// pseudo-terminal behind "COM3") and over one that repeats each request before the answer.
#include "comm/CommStation.h"
#include "comm/DataModuleCommands.h"
#include "comm/GmProbeCommands.h"
#include "comm/ModuleInterfaceCommands.h"
#include "comm/ProbeTransaction.h"
#include "common/Cp1250.h"
#include "sim/DataCollectionModuleSim.h"
#include "sim/SimServer.h"
#include "support/Cp1250Text.h"
#include <functional>
#include <gtest/gtest.h>

namespace {

// Chooses the simulator line the parameterised test builds: a UDP line on loopback, a
// pseudo-terminal serial line, or a serial line created with its echo flag set so each request
// comes back before the answer.
enum class LinkUnderTest { Udp, Serial, SerialWithEcho };

// One row of the table: the code sent to the device at that address, the bytes passed in as the
// answer argument, the FrameValues written from index 1 upwards, the answer expected afterwards
// and an optional extra check on the station.
struct Polled {
    const char* code;
    int address;
    QByteArray parameter;
    QList<double> frameValues;  // FrameValues(1..)
    QByteArray answer;          // Answer afterwards; empty: no decoder wrote it
    std::function<void(Station&)> check;
};

using cp1250text::Cp;

// Built once as a function-local static; every test instance walks these rows in this order
// against its one station, so a later row starts from whatever the earlier rows left in
// FrameValues, the replies and the archive. For N_ZI16 the expected RecordValue 51210 equals 200 ×
// 256 + 10, the last two numbers of its answer.
const QList<Polled>& Codes() {
    static const QList<Polled> codes = {
        {"C", 1, {}, {}, "TRV4T v 2.1", {}},
        {"N", 1, {}, {}, "000001234 / 000060    Stav : 0   Pocet zaznamu : 007",
         [](Station& s) { EXPECT_EQ(s.archive.RecordValue, 1234.0f); }},
        {"LRP", 1, {}, {}, {}, [](Station& s) { EXPECT_EQ(s.comm.Replies<GmReplies>().GmLimit3, 300); }},
        {"LRL\x01", 1, {}, {}, "000000100", {}},
        {"LRT", 1, {}, {}, "000000010", {}},  // "LRT" + Chr(0), see below
        {"LRV", 1, {}, {}, "TRV4T ASC(1) SN-0042", {}},
        {"Tw", 1, "stale", {}, {},
         [](Station& s) { EXPECT_TRUE(s.comm.LastResultLine.endsWith(Cp("Příkaz 'T' je bez odpovědi !\r\n"))); }},
        {"D_TRV3D", 12, {}, {}, "D000001230", [](Station& s) { EXPECT_EQ(s.archive.RecordValue, 1230.0f); }},
        {"N_TRV3D", 12, {}, {}, "000000010000987654", {}},
        {"L_TRV3D", 12, "x", {}, "TRV3D L-OK", {}},
        {"R_TRV3D", 12, "?", {}, "RP1=100;P2=5", {}},
        {"W_TRV3D", 12, "\x01", {}, {}, {}},
        {"N_ZI16", 3, {}, {}, "78 5 200 10 ", [](Station& s) { EXPECT_EQ(s.archive.RecordValue, 51210.0f); }},
        {"OMRA", 4, {}, {}, "64 0 4 3 68 42 15 132 ", [](Station& s) { EXPECT_EQ(s.archive.RecordValue, 257500.0f); }},
        {"OV_1", 5, {}, {}, "64 0 5 3 68 42 15 133 ", [](Station& s) { EXPECT_EQ(s.archive.RecordValue, 257500.0f); }},
        {"D_DAX2", 6, {}, {}, "64 0 6 22 68 5 0 0 1 0 0 0 0 17 0 1 134 160 0 0 7 208 0 0 14 16 147 ", [](Station& s) { EXPECT_EQ(s.archive.RecordValue, 256.0f); }},
        {"D_XE14", 7, {}, {}, {}, [](Station& s) { EXPECT_TRUE(s.comm.LastResultLine.startsWith("A: 7   64 0 7 4 68 1 2 3 ")); }},
        {"D8", 8, {}, {}, "QN_ELB8 data Ok.",
         [](Station& s) {
             EXPECT_EQ(s.comm.Replies<ModuleInterfaceReplies>().InputChannelValues,
                       (std::array<qint32, 8>{300, 0, 0, 0, 0, 0, 0, 65535}));
         }},
        {"D1", 9, {}, {}, "D1000000300", {}},
        {"D2", 9, {}, {}, "D2000000000", {}},
        {"D3", 10, {}, {}, "D1000000300", {}},
        {"D_QN_OJ1", 11, {}, {}, "D4500", {}},
        {"S_VASK", 2, {}, {}, " stav: 1000000000000001 | 0000000000000000 | 0000000000000000", {}},
        {"Zp_VASK", 2, {}, {0, 0, 1}, "1", {}},
        {"Zt_VASK", 2, {}, {0, 1, 0}, "01.03. 10:01:00",
         [](Station& s) { EXPECT_EQ(s.comm.Replies<DataModuleReplies>().ModuleRecordSeconds, 60); }},
        {"Zd_VASK", 2, {}, {0, 1, 3}, "42", [](Station& s) { EXPECT_EQ(s.archive.RecordValue, 42.0f); }},
        {"D_VASK", 2, {}, {3}, Cp("Kanál:3 typ:1 limit:1000 data:1230"), {}},
        {"R_VASK", 2, {}, {}, "64 0 2 2 82 0 86 ", {}},
    };
    return codes;
}

// Every other code goes in as its C-string bytes, so a control byte such as the one in "LRL\x01"
// survives, while a zero byte would end the string.
QByteArray CodeBytes(const Polled& p) {
    // "LRT" + Chr(0) cannot stand in a C string of the table.
    return QByteArray(p.code) == "LRT" ? QByteArray("LRT\0", 4) : QByteArray(p.code);
}

// The parameter is the LinkUnderTest; each instance gets its own CommStation and SimServer inside
// the test body.
class DeviceCommandsOverLinks : public ::testing::TestWithParam<LinkUnderTest> {};

}  // namespace

TEST_P(DeviceCommandsOverLinks, EveryPolledCodeEndToEnd) {
    CommStation s;
    sim::SimServer server{MonotonicOf(s.station->clock)};
    QString link;
    int port = 0;
    sim::SimLine* line = nullptr;
    // For UDP the link is the line's loopback address and the port is the one the simulator bound.
    if (GetParam() == LinkUnderTest::Udp) {
        auto* udp = server.addUdpLine(QStringLiteral("127.0.0.3"));
        ASSERT_NE(udp, nullptr);
        line = udp;
        link = QStringLiteral("127.0.0.3");
        port = int(udp->port());
    } else {
        line = server.addPtyLine(s.Folder(), 3, GetParam() == LinkUnderTest::SerialWithEcho);
        ASSERT_NE(line, nullptr) << server.lastError().toStdString();
        link = QStringLiteral("RS485");
        port = 3;
    }
    // Twelve devices on one line, one per address 1 to 12, matching the addresses of the table's
    // rows.
    const struct {
        const char* model;
        int address;
    } devices[] = {{"trv4t", 1}, {"vask", 2},  {"zi16", 3}, {"omra", 4}, {"ov1", 5},    {"dax2", 6},
                   {"xe14", 7},  {"elb8", 8},  {"elb2", 9}, {"elb1", 10}, {"qn_oj1", 11}, {"trv3d", 12}};
    for (const auto& d : devices) ASSERT_NE(line->addDevice(QString::fromLatin1(d.model), d.address), nullptr);
    // The device at address 2 is the vask model; it is seeded with one record whose time and
    // channel-3 value 42 are what the Zt_VASK and Zd_VASK rows expect back.
    auto* module = line->deviceAs<sim::DataCollectionModule>(2);
    sim::DataCollectionModule::Record record;
    record.time = QDateTime(QDate(2026, 3, 1), QTime(10, 1, 0));
    record.values[3] = 42.0f;
    module->records.append(record);

    for (const Polled& p : Codes()) {
        // A line that repeats the request puts it in front of the unframed ZI16 answer, which
        // is then never the four bytes the answer is complete at.
        if (QByteArray(p.code) == "N_ZI16" && GetParam() == LinkUnderTest::SerialWithEcho) continue;
        SCOPED_TRACE(p.code);
        // Only the row's own values are written, so higher indices keep earlier values: after
        // Zd_VASK writes {0, 1, 3}, D_VASK writes only index 1 = 3, leaving indices 2 and 3 at 1
        // and 3.
        int k = 1;
        for (double v : p.frameValues) s.comm().FrameValues[k++] = v;
        QByteArray command = CodeBytes(p);
        // One buffer carries the parameter in and the answer out: for Tw the "stale" text is
        // expected to be replaced by an empty answer.
        QByteArray answer = p.parameter;
        QString folder;
        ProbeTransaction(*s.station, command, answer, qint16(p.address), QStringLiteral("test"), port,
                         link, folder);
        // On a mismatch the station's warning banner text is printed with the failure.
        EXPECT_EQ(answer, p.answer) << s.station->status.WarningText().toStdString();
        if (p.check) p.check(*s.station);
    }
    // Across the whole table the data module at address 2 is asked to clear its records exactly
    // once.
    EXPECT_EQ(module->clearRequests, 1);
}

// Names the instances Udp, Serial and SerialWithEcho, so a failing run reports which link it used.
INSTANTIATE_TEST_SUITE_P(Links, DeviceCommandsOverLinks,
                         ::testing::Values(LinkUnderTest::Udp, LinkUnderTest::Serial,
                                           LinkUnderTest::SerialWithEcho),
                         [](const auto& info) {
                             switch (info.param) {
                             case LinkUnderTest::Udp: return std::string("Udp");
                             case LinkUnderTest::Serial: return std::string("Serial");
                             default: return std::string("SerialWithEcho");
                             }
                         });
