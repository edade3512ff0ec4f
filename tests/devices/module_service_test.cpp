/*
 * Drives the data-collection module service dialog from start to finish against a simulated module
 * on a loopback UDP line. The fixture fills the dialog's boxes, calls ms::PrepareDialog and then
 * ms::Ok, and records each request body the line receives together with the status text shown at
 * that moment. The tests check the requests and status texts of every command and which boxes each
 * command enables. They also cover the byte encodings of the activation mask and the limit, the
 * refusal of values a request cannot carry, the handling of the port box, and the record read-out
 * with its clearing question. Faults injected on the line make the module stay silent for chosen
 * request codes.
 */
#include "comm/DataModuleCommands.h"
#include "comm/DecimalFloat16.h"
#include "comm/FamilyHarness.h"
#include "devices/ModuleService.h"
#include "devices/ModuleServiceEncodings.h"
#include "sim/DataCollectionModuleSim.h"

using namespace familytest;
namespace ms = moduleservice;

namespace {

// The simulated module is built at this address and the Address box is set to it, so requests
// reach it; the clearing question later shows it as ADR=3.
constexpr int kModuleAddress = 3;

// Filled by the fixture's requestArrived handler, one per request, in the order the requests reach
// the line.
struct ModuleArrival {
    QByteArray body;
    QString status;  // status panel 1 while the request was on its way
};

// A station with a simulated module at bus address 3 on the loopback UDP line; the boxes
// start from the dialog's design values with the port and address of that module.
class ModuleService : public ::testing::Test {
protected:
    ModuleService() {
        // addDevice hands back a base pointer to the device it was given, and the cast goes back
        // to that module so tests can read its channels, flags, records and clear count.
        module = static_cast<sim::DataCollectionModule*>(
            s.line->addDevice(std::make_unique<sim::DataCollectionModule>(kModuleAddress)));
        // Start from the design texts and override only Port and Address, so every command is
        // aimed at the simulated module.
        boxes = ms::DesignTexts();
        boxes[ms::Port] = QStringLiteral("127.0.0.2:%1").arg(s.line->port());
        boxes[ms::Address] = QString::number(kModuleAddress);
        // The panel text is read when the request reaches the line, so each arrival carries the
        // status the service showed while sending that request.
        QObject::connect(s.line, &sim::SimLine::requestArrived, [this](const sim::SimRequest& r) {
            arrivals.append({r.body, s.station->status.PanelText(1)});
        });
    }
    // PrepareDialog has to run first: it stores the command in the station (checked in
    // PreparationEnablesTheBoxesOfTheCommand), and ms::Ok receives only the station and the box
    // texts.
    ms::Outcome Ok(int command) {
        ms::PrepareDialog(*s.station, command);
        return ms::Ok(*s.station, boxes);
    }
    // Just the bodies of the arrivals, for tests that do not look at status texts.
    QList<QByteArray> Bodies() const {
        QList<QByteArray> bodies;
        for (const ModuleArrival& a : arrivals) bodies << a.body;
        return bodies;
    }
    // Messages the station put to the user; empty means that no warning and no question were
    // shown.
    QStringList Asked() const { return s.temp.prompt.asked; }

    FamilyStation s;
    sim::DataCollectionModule* module = nullptr;
    ms::BoxTexts boxes;
    QList<ModuleArrival> arrivals;
};

// One expected request: its exact bytes and the panel 1 status text while it was sent.
struct Sent {
    QByteArray body;
    const char* status;
};

// Runs every command once against the same module, in table order, so later cases meet the module
// state that earlier ones left.
TEST_F(ModuleService, EachCommandSendsItsRequestsWithTheirStatusTexts) {
    const QByteArray bcdClock = Bytes({0x07, 0x14, 0x05, 0x03, 0x26, 0x09});  // the fixed PC clock
    // Each case lists only the boxes it changes from the design values and every request it must
    // produce, in order. A ChannelData channel of 4 reads channels 1 to 4 with one request each.
    // Channel 0 sends nothing but still closes the dialog. The channel text "3 " is sent as
    // channel 3 while its trailing space stays in the status text.
    const struct Case {
        int command;
        QList<std::pair<int, const char*>> boxes;
        QList<Sent> sent;
    } cases[] = {
        {ms::DeviceCode, {}, {{"C", "Kod modulu VASK."}}},
        {ms::ChannelActivation, {{ms::Active, "1000000000000001"}, {ms::Channel, "7"}},
         {{Bytes({'A', 128, 1}), "Data VASK, kanál č.:7"}, {"S", "Stav modulu VASK."}}},
        {ms::ChannelActivation, {},  // the design value switches every channel off
         {{Bytes({'A', 0, 0}), "Data VASK, kanál č.:1"}, {"S", "Stav modulu VASK."}}},
        {ms::ChannelData, {{ms::Channel, "4"}},
         {{Bytes({'D', 1}), "Data VASK, kanál č.:4"}, {Bytes({'D', 2}), "Data VASK, kanál č.:4"},
          {Bytes({'D', 3}), "Data VASK, kanál č.:4"}, {Bytes({'D', 4}), "Data VASK, kanál č.:4"}}},
        {ms::ChannelData, {{ms::Channel, "0"}}, {}},
        {ms::ClockInit, {}, {{"I", "Inicializace času v VASK."}}},
        {ms::SetClock, {}, {{"K" + bcdClock, "Nastavení reálného času do VASK."}}},
        {ms::ChannelLimit, {{ms::Channel, "2"}, {ms::Limit, "10149"}},
         {{Bytes({'L', 2, 32, 101}), "Nastavení limitu VASK kanál č.:2"},
          {Bytes({'D', 2}), "Data VASK kanál č.:2"}}},
        {ms::ChannelSetup,
         {{ms::Channel, "3"}, {ms::Type, "2"}, {ms::InterfaceAddress, "7"}, {ms::InterfaceChannel, "2"}},
         {{Bytes({'X', 3, 2, 7, '2'}), "Nastavení kanálu č.:3"}}},
        {ms::ChannelSetup, {{ms::Channel, "3 "}, {ms::InterfaceChannel, "5"}},  // not 2: channel "1"
         {{Bytes({'X', 3, 1, 1, '1'}), "Nastavení kanálu č.:3 "}}},
        {ms::ModuleState, {}, {{"S", "Stav modulu VASK."}}},
        {ms::ReadClock, {}, {{"T", "Reálný čas v modulu VASK."}}},
        {ms::RecordReadout, {}, {{Bytes({'Z', 0, 0, 1}), "Počet záznamů v modulu VASK."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command);
        // The boxes from Channel onward go back to the design values before the case's own texts
        // are applied, so a value typed for one case never leaks into the next; Port and Address
        // keep the fixture's texts.
        boxes = [&] {
            ms::BoxTexts b = boxes;
            const ms::BoxTexts design = ms::DesignTexts();
            for (int i = ms::Channel; i < ms::BoxCount; ++i) b[size_t(i)] = design[size_t(i)];
            for (const auto& [box, text] : c.boxes) b[size_t(box)] = QString::fromUtf8(text);
            return b;
        }();
        arrivals.clear();
        EXPECT_EQ(Ok(c.command), ms::Outcome::Close);
        // ASSERT ends the case when the counts differ, so the loop below never indexes past either
        // list.
        ASSERT_EQ(arrivals.size(), c.sent.size());
        for (int i = 0; i < c.sent.size(); ++i) {
            EXPECT_EQ(arrivals[i].body, c.sent[i].body) << i;
            EXPECT_EQ(arrivals[i].status, QString::fromUtf8(c.sent[i].status)) << i;
        }
    }
    EXPECT_TRUE(Asked().isEmpty());  // no records: nothing to clear
    EXPECT_EQ(s.comm().RequestLink, "127.0.0.2");
    EXPECT_EQ(s.comm().RequestPort, int(s.line->port()));
    // The ChannelLimit case typed 10149 and sent the bytes 32 and 101; the simulated module holds
    // 10100.
    EXPECT_EQ(module->channels[2].limit, 10100);
    // The second ChannelActivation case sent the mask 0, 0 after the first had sent 128, 1, so the
    // flags end at 0.
    EXPECT_EQ(module->activeFlags, 0);
}

// The dialog's boxes per command; the port box is always enabled.
TEST_F(ModuleService, PreparationEnablesTheBoxesOfTheCommand) {
    using B = std::array<bool, ms::BoxCount>;
    // One flag per box, in box order; commands that need nothing more enable only the first two
    // boxes.
    const B addressOnly{true, true, false, false, false, false, false, false};
    // Indexed by command number, so the rows follow the order of the command constants up to
    // CommandCount.
    const B expected[ms::CommandCount] = {
        addressOnly,
        {true, true, false, false, false, false, false, true},
        {true, true, true, false, false, false, false, false},
        addressOnly,
        addressOnly,
        {true, true, true, false, false, false, true, false},
        {true, true, true, true, true, true, false, false},
        addressOnly,
        addressOnly,
        addressOnly,
    };
    // Each pass checks the enabled boxes, the caption built from the button caption, and that the
    // command is stored in the station.
    for (int command = 0; command < ms::CommandCount; ++command) {
        SCOPED_TRACE(command);
        const ms::DialogSetup setup = ms::PrepareDialog(*s.station, command);
        EXPECT_EQ(setup.enabled, expected[command]);
        EXPECT_EQ(setup.caption, "VASK - " + ms::ButtonCaption(command));
        EXPECT_EQ(s.station->devices.ModuleServiceCommand, command);
    }
    // ChannelLimit's caption is also pinned as a whole text.
    EXPECT_EQ(ms::PrepareDialog(*s.station, ms::ChannelLimit).caption, "VASK - Limit pro kanál č.:");
}

// ActivationMask turns the Active box text into a high and a low value. These stay ints, so a
// result above 255 shows up here as it is instead of being cut to a byte.
TEST(ModuleServiceEncodings, ActivationMaskBytes) {
    const struct {
        const char* text;
        int high, low;
    } cases[] = {
        {"1000000000000001", 128, 1},
        {"0000000000000000", 0, 0},
        {"1111111111111111", 255, 255},
        {"01", 0, 2},                  // missing characters are channels off
        {"x1y", 0, 2},                 // so is anything but a digit
        {"00000000100000000", 1, 0},   // the 17th character is no channel
        {"0000000000000002", 256, 0},  // a digit above 1 can overflow a byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ms::ByteParameters mask = ms::ActivationMask(QString::fromUtf8(c.text));
        EXPECT_EQ(mask.high, c.high);
        EXPECT_EQ(mask.low, c.low);
    }
}

// LimitBytes returns nothing for a value it cannot encode. Below 1000 the two bytes read as one
// number give the rounded value itself: 3 * 256 + 231 = 999. 998.5 rounds to the even 998, which
// gives 3, 230, while 999.5 rounds to 1000 and takes 1000's bytes.
TEST(ModuleServiceEncodings, LimitAsTheModulesDecimalNumber) {
    const struct {
        double value;
        int high, low;
    } cases[] = {
        {100, 0, 100},  {999, 3, 231},    {1000, 16, 100}, {10149, 32, 101}, {12345, 32, 123},
        {0, 0, 0},      {998.5, 3, 230},  // halves to even
        {999.5, 16, 100},                 // above 999: the next exponent
        {999e15, 0xF3, 0xE7},             // the largest limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto bytes = ms::LimitBytes(c.value);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->high, c.high);
        EXPECT_EQ(bytes->low, c.low);
    }
    // Negative values, anything past 999e15, and NaN are refused.
    for (double refused : {-1.0, -0.5, 999.0000001e15, 1e300, std::nan("")})
        EXPECT_FALSE(ms::LimitBytes(refused)) << refused;
    // The devices' encoder rounds at each division and gives another mantissa.
    EXPECT_EQ(comm::EncodeDecimalFloat16(10149)->bytes, QByteArray("\x20\x66", 2));
}

// A value the request cannot carry is refused with a message naming its box, and nothing is
// sent; the dialog stays open.
TEST_F(ModuleService, ValuesThatDoNotFitAreRefusedNamingTheBox) {
    // Each case spoils one box of otherwise valid texts and names the box the warning must quote.
    // 40000 and -32769 lie just outside the 16-bit signed range. RecordReadout refuses the
    // addresses 6 and 0 even though DeviceCode accepts the fixture's 3.
    const struct Case {
        int command;
        int box;
        const char* text;
        const char* named;
    } cases[] = {
        {ms::DeviceCode, ms::Port, "RS485:70000", "\"Port\""},
        {ms::DeviceCode, ms::Port, "RS485:", "\"Port\""},
        {ms::DeviceCode, ms::Port, "RS485:1e10", "\"Port\""},  // beyond any int
        {ms::DeviceCode, ms::Port, "RS485:-1e10", "\"Port\""},
        {ms::DeviceCode, ms::Address, "40000", "\"Adresa\""},
        {ms::DeviceCode, ms::Address, "-32769", "\"Adresa\""},
        {ms::RecordReadout, ms::Address, "6", "\"Adresa\""},
        {ms::RecordReadout, ms::Address, "0", "\"Adresa\""},
        {ms::ChannelData, ms::Channel, "256", "\"Kanál č.\""},
        {ms::ChannelLimit, ms::Channel, "300", "\"Kanál č.\""},
        {ms::ChannelLimit, ms::Limit, "-1", "\"Limit\""},
        {ms::ChannelLimit, ms::Limit, "1E18", "\"Limit\""},
        {ms::ChannelSetup, ms::Type, "256", "\"Typ\""},
        {ms::ChannelSetup, ms::InterfaceAddress, "-1", "\"Adresa INT\""},
        {ms::ChannelActivation, ms::Active, "0000000000000002", "\"Aktivní\""},
        {ms::ChannelActivation, ms::Active, "0000000900000000", "\"Aktivní\""},
    };
    // The fixture's valid boxes, restored before each case so that only one box is wrong at a
    // time.
    const ms::BoxTexts good = boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.text);
        boxes = good;
        boxes[size_t(c.box)] = QString::fromUtf8(c.text);
        // Cleared per case so that exactly this case's single warning is counted.
        s.temp.prompt.asked.clear();
        EXPECT_EQ(Ok(c.command), ms::Outcome::StayOpen);
        ASSERT_EQ(Asked().size(), 1);
        // The prompt text starts with its caption and a bar, then the message.
        EXPECT_TRUE(Asked()[0].startsWith(u"Varování|"));
        EXPECT_TRUE(Asked()[0].contains(QString::fromUtf8(c.named))) << Asked()[0].toStdString();
    }
    // No case reached the line: every refusal comes before any request is sent.
    EXPECT_TRUE(arrivals.isEmpty());
}

// Without ":" in the port box both buttons clear the link and port, send nothing and keep
// the dialog open; with one, "&Zavřít" takes the link and port and closes.
TEST_F(ModuleService, APortBoxWithoutAColonDoesNothingButClearTheLink) {
    // Both buttons start from the same stale link and port, and both must clear them.
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "Ok" : "Zavřít");
        s.comm().RequestLink = QStringLiteral("127.0.0.9");
        s.comm().RequestPort = 4000;
        boxes[ms::Port] = QStringLiteral("RS485 3");
        // ms::Close is given only the port box text, not the other boxes.
        const ms::Outcome outcome = ok ? Ok(ms::ModuleState) : ms::Close(*s.station, boxes[ms::Port]);
        EXPECT_EQ(outcome, ms::Outcome::StayOpen);
        EXPECT_EQ(s.comm().RequestLink, "");
        EXPECT_EQ(s.comm().RequestPort, 0);
    }
    EXPECT_TRUE(arrivals.isEmpty());
    EXPECT_TRUE(Asked().isEmpty());

    // With a colon, Close splits "RS485:3" into the link RS485 and the port 3, and still sends
    // nothing.
    EXPECT_EQ(ms::Close(*s.station, QStringLiteral("RS485:3")), ms::Outcome::Close);
    EXPECT_EQ(s.comm().RequestLink, "RS485");
    EXPECT_EQ(s.comm().RequestPort, 3);
    EXPECT_TRUE(arrivals.isEmpty());
}

TEST_F(ModuleService, NothingStartsWhileATransactionIsInProgress) {
    // While InProgress is set, Ok returns StayOpen and sends nothing; the flag is cleared right
    // after the call, before the checks.
    s.comm().InProgress = true;
    EXPECT_EQ(Ok(ms::ModuleState), ms::Outcome::StayOpen);
    s.comm().InProgress = false;
    EXPECT_TRUE(s.station->status.WarningText().contains("VASK"));
    EXPECT_TRUE(arrivals.isEmpty());
}

// Two records: the count, then for each record its time and the 16 channels' values; then
// the question, Yes the default.
TEST_F(ModuleService, RecordReadOutReadsEveryRecordThenAsksToClear) {
    // The simulated module holds two records, so the count request is followed by two blocks of 17
    // requests.
    for (int r = 0; r < 2; ++r) {
        sim::DataCollectionModule::Record record;
        record.time = QDateTime(QDate(2026, 3, 4), QTime(10 + r, 0));
        module->records << record;
    }
    // No first, then Yes: the records stay in the module after No, so the second pass reads them
    // again.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        arrivals.clear();
        s.temp.prompt.answers = {yes};
        s.temp.prompt.askedYesDefault.clear();
        EXPECT_EQ(Ok(ms::RecordReadout), ms::Outcome::Close);
        const QList<QByteArray> bodies = Bodies();
        // 1 count request + 2 records × (1 time + 16 channels) = 35, plus the clearing request R
        // after Yes.
        ASSERT_EQ(bodies.size(), 35 + (yes ? 1 : 0));
        // The count request is Z 0 0 1; for record r the requests are Z 0 r 0 for its time and Z 0
        // r 1..16 for its channels.
        EXPECT_EQ(bodies[0], Bytes({'Z', 0, 0, 1}));
        EXPECT_EQ(bodies[1], Bytes({'Z', 0, 1, 0}));
        EXPECT_EQ(arrivals[1].status, u"Čas záznamu v modulu VASK.");
        EXPECT_EQ(bodies[2], Bytes({'Z', 0, 1, 1}));
        EXPECT_EQ(arrivals[2].status, u"Data záznamu v modulu VASK.");
        EXPECT_EQ(bodies[17], Bytes({'Z', 0, 1, 16}));
        EXPECT_EQ(bodies[18], Bytes({'Z', 0, 2, 0}));
        EXPECT_EQ(bodies[34], Bytes({'Z', 0, 2, 16}));
        // The question is asked with Yes as the default in both passes and names the module's
        // address.
        EXPECT_EQ(s.temp.prompt.askedYesDefault,
                  QStringList{QStringLiteral("Dotaz|Přejete si záznamy z VASK (ADR=3) vymazat ?")});
        if (yes) {
            EXPECT_EQ(bodies[35], "R");
            EXPECT_EQ(arrivals[35].status, u"Nulování záznamů v VASK modulech.");
        }
    }
    // Only the Yes pass sent R.
    EXPECT_EQ(module->clearRequests, 1);
}

// A count that was not read is an earlier module's: nothing is read by it and nothing is
// offered for clearing.
TEST_F(ModuleService, AnUnansweredRecordCountEndsTheReadOut) {
    s.replies<DataModuleReplies>().ModuleRecordCounts[kModuleAddress] = 2;
    s.line->addFault(kModuleAddress, "Z", sim::SimFault::silence());
    // The answer waiting is Yes, so a clearing request would go out if the question were asked;
    // the empty prompt list and a clear count of 0 show that it was not.
    s.temp.prompt.answers = {true};
    EXPECT_EQ(Ok(ms::RecordReadout), ms::Outcome::Close);
    EXPECT_EQ(Bodies(), QList<QByteArray>{Bytes({'Z', 0, 0, 1})});
    EXPECT_TRUE(Asked().isEmpty());
    EXPECT_EQ(module->clearRequests, 0);
}

// The transactions do not test their answers: a module that keeps silent still gets every
// request of the command, and the dialog closes.
TEST_F(ModuleService, ASilentModuleGetsEveryRequestOfTheCommand) {
    // Silence applies only to D requests at this address.
    s.line->addFault(kModuleAddress, "D", sim::SimFault::silence());
    boxes[ms::Channel] = QStringLiteral("3");
    EXPECT_EQ(Ok(ms::ChannelData), ms::Outcome::Close);
    // Channel 3 gives exactly the requests for channels 1 to 3, each sent even though none is
    // answered.
    EXPECT_EQ(Bodies(), (QList<QByteArray>{Bytes({'D', 1}), Bytes({'D', 2}), Bytes({'D', 3})}));
}

}  // namespace
