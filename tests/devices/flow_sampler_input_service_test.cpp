// The commands of the flow transducer, air sampler and module input windows, without the
// windows, against the simulated devices: the transducer and the module input over UDP,
// the sampler over a serial line (a pseudo-terminal behind "COM4").
#include "comm/CommMonitor.h"
#include "comm/FlowTransducerCommands.h"
#include "comm/SamplerCommands.h"
#include "devices/FlowTransducerReadout.h"
#include "devices/ModuleInputTest.h"
#include "devices/SamplerService.h"
#include "devices/FlowSamplerInputStation.h"
#include <functional>

using namespace flowsamplerinputtest;
using transducerreadout::Box;
using samplerservice::Button;

namespace {

// Runs each test against the station opened by the inherited Open, and for the whole test gathers
// every text that status panel 1 shows, so checks can ask afterwards which steps announced
// themselves.
class FlowSamplerInput : public ::testing::Test, protected FlowSamplerInputStation {
protected:
    void SetUp() override {
        // A failed Open stops the test at once, and the server's last error is printed with the
        // failure.
        ASSERT_TRUE(Open()) << s.server.lastError().toStdString();
        // Only panel 1 is recorded. Texts pile up across calls until a test clears statusTexts,
        // and the status model is the context object, so the link ends with it.
        QObject::connect(&s.station->status, &StatusModel::panelChanged, &s.station->status, [this](int panel) {
            if (panel == 1) statusTexts << s.station->status.PanelText(1);
        });
    }

    // The requests in the order they arrived, as "<address> <code>".
    QStringList Arrived() const {
        QStringList list;
        for (const sim::SimRequest& r : s.server.requests())
            list << QStringLiteral("%1 %2").arg(r.address).arg(QString::fromLatin1(r.code));
        return list;
    }
    // A shown text matches when it begins with the expected one, so anything a step appends after
    // its fixed wording is ignored.
    bool StatusShown(const char* text) const {
        for (const QString& shown : statusTexts)
            if (shown.startsWith(QString::fromUtf8(text))) return true;
        return false;
    }

    // Pairs a box with the text written into it, and defines equality so that whole lists of
    // writes can be compared with EXPECT_EQ.
    struct Shown {
        Box box;
        QString text;
        bool operator==(const Shown& o) const { return box == o.box && text == o.text; }
    };
    // Records every write the readout makes, in order, including the "?" put up before each
    // answer. The service result is copied out only when the caller passes somewhere to put it.
    QList<Shown> ReadTransducer(ServiceResult* result = nullptr) {
        QList<Shown> shown;
        const ServiceResult r = transducerreadout::Read(
            *s.station, [&](Box box, const QString& text) { shown.append({box, text}); });
        if (result) *result = r;
        return shown;
    }

    QStringList statusTexts;
};

// Seven queries with two writes each give fourteen entries: each box shows "?" first, then its
// answer.
TEST_F(FlowSamplerInput, TransducerReadShowsQuestionMarksThenSevenAnswers) {
    ServiceResult result;
    const QList<Shown> shown = ReadTransducer(&result);
    EXPECT_EQ(result.outcome, ServiceOutcome::Sent);
    const QList<Shown> expected = {
        {Box::Version, "?"}, {Box::Version, "Rev GELMA-2.07"},
        {Box::Value, "?"},   {Box::Value, "3600.00000"},
        {Box::ScaleO, "?"},  {Box::ScaleO, "500.00000"},
        {Box::ScaleU, "?"},  {Box::ScaleU, "-20.00000"},
        {Box::ScaleVS, "?"}, {Box::ScaleVS, "5400"},  // 1.5 m3/s, no decimals
        {Box::ScaleMF, "?"}, {Box::ScaleMF, "2.25000"},
        {Box::ScaleSG, "?"}, {Box::ScaleSG, "30.00000"},
    };
    EXPECT_EQ(shown, expected);
    // Requests are listed as "<address> <code>", so every expected code carries the transducer's
    // address and a space.
    const QString at = QString::number(kGelmaAddress) + u' ';
    EXPECT_EQ(Arrived(), QStringList({at + "?Rev", at + "?IP", at + "?ScalO", at + "?ScalU",
                                      at + "?ScalVS", at + "?ScalMF", at + "?ScalSG"}));
    for (const char* status : {"Verze převodníku.", "Aktualni tlak převodníku [Pa]",
                               "Scale MAX pressure [Pa]", "Scale MIN pressure [Pa]",
                               "Scale MAX Vol. strom [m3/h]", "Scale MAX Mass. strom [kg/s]",
                               "Scale MAX Speed [m/s]"})
        EXPECT_TRUE(StatusShown(status)) << status;
    // A successful read also leaves the transducer's slot as the cycle's current probe.
    EXPECT_EQ(s.station->cycle.CurrentProbe, kGelmaSlot);
}

// A silent transducer leaves the values of its last answers in the boxes.
TEST_F(FlowSamplerInput, TransducerBoxesKeepTheLastGoodValuesOfAFailedQuery) {
    // The first read fills the kept replies with a ScaleO of 500, and the device then changes to
    // 77 but stays silent on "?ScalO".
    ReadTransducer();
    gelma->scaleO = 77;
    s.line->addFault(kGelmaAddress, "?ScalO", sim::SimFault::silence());
    const QList<Shown> shown = ReadTransducer();
    // Even the failed query still produces its two writes, so the list keeps fourteen entries and
    // index 5 is the ScaleO answer (index 4 is its "?").
    ASSERT_EQ(shown.size(), 14);
    EXPECT_EQ(shown[5], (Shown{Box::ScaleO, "500.00000"}));
    EXPECT_EQ(s.replies<FlowTransducerReplies>().TransducerScaleO, 500.0f);
}

// A negative value that rounds to zero prints with no sign: -0.000001 at 5 decimals gives
// "0.00000", and -0.4 at 0 decimals gives "0". Rounding goes to the nearest: 0.123456 gives
// 0.12346.
TEST_F(FlowSamplerInput, FixedTextHasNoMinusBeforeZero) {
    EXPECT_EQ(transducerreadout::FixedText(-0.000001, 5), "0.00000");
    EXPECT_EQ(transducerreadout::FixedText(-0.4, 0), "0");
    EXPECT_EQ(transducerreadout::FixedText(-1.5, 5), "-1.50000");
    EXPECT_EQ(transducerreadout::FixedText(0.123456, 5), "0.12346");
}

// The search takes the lowest slot of the exact type with ":" in its connection; a near
// miss of the type and a slot without a port are passed over.
TEST_F(FlowSamplerInput, TransducerOfTheLowestSlotWithAPortIsAsked) {
    // A second transducer with its own revision sits at address 16; a request reaching it would
    // show up under an address other than kGelmaAddress.
    auto* second = Add<sim::GelmaTransducer>(s.line, 16);
    second->revision = "SECOND";
    // Slot 1 has the right type but its connection has no ":", and slot 2 has a near-miss type, so
    // the search must skip both.
    Probe(1, "GELMA", 17, QStringLiteral("RS485"));
    Probe(2, "GELMA2", 18, Udp());
    Probe(6, "GELMA", 16, Udp());
    ReadTransducer();
    // Every request goes to the first transducer, and there are exactly seven, so only one full
    // read took place.
    for (const sim::SimRequest& r : s.server.requests()) EXPECT_EQ(r.address, kGelmaAddress);
    EXPECT_EQ(s.server.requests().size(), 7);
    EXPECT_EQ(s.station->cycle.CurrentProbe, kGelmaSlot);
}

TEST_F(FlowSamplerInput, SamplerButtonsSendTheAddressReadingFirst) {
    const struct {
        Button button;
        QStringList codes;
        QStringList statuses;
    } cases[] = {
        {Button::ReadAddress, {"GA"}, {"Čtení adresy TEZA-10"}},
        {Button::Start, {"GA", "MR"}, {"Čtení adresy TEZA-10", "START TEZA-10"}},
        {Button::Stop, {"GA", "MS"}, {"Čtení adresy TEZA-10", "STOP TEZA-10"}},
        {Button::Data, {"GA", "GS"}, {"Čtení adresy TEZA-10", "Data z TEZA-10"}},
        {Button::Cancel, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes.join(u',').toStdString());
        s.server.clearRequests();
        statusTexts.clear();
        // Resetting the current probe before each case means the check at the end of the loop
        // proves that this run looked up the sampler again.
        s.station->cycle.CurrentProbe = 0;
        int cleared = 0;
        // The watch is connected and disconnected around a single run, so it counts only this
        // case. Start expects 1 + 2 = 3 clears, and Cancel expects 1.
        const auto watch = QObject::connect(&s.station->comm.monitor, &CommMonitor::panesCleared,
                                            [&] { ++cleared; });
        EXPECT_EQ(samplerservice::Run(*s.station, c.button).outcome, ServiceOutcome::Sent);
        QObject::disconnect(watch);
        EXPECT_EQ(cleared, 1 + c.codes.size());  // at the search, then before each request
        QStringList codes;
        for (const sim::SimRequest& r : s.server.requests()) {
            EXPECT_EQ(r.address, kTezaAddress);
            codes << QString::fromLatin1(r.code);
        }
        EXPECT_EQ(codes, c.codes);
        for (const QString& status : c.statuses) EXPECT_TRUE(StatusShown(status.toUtf8().constData())) << status.toStdString();
        EXPECT_EQ(s.station->cycle.CurrentProbe, kTezaSlot);  // looked up even by "Storno"
    }
    // The cases run in table order, Start, then Stop, then Data, so the sampler ends stopped.
    EXPECT_FALSE(teza->running);  // the last start was followed by a stop
    EXPECT_EQ(s.replies<SamplerReplies>().SamplerFlow, 25.0f);
}

// "Nastav A" moves the sampler to the address the operator types, from the one last read.
TEST_F(FlowSamplerInput, SamplerAddressIsSetFromTheLastReading) {
    // The address reading comes first, because setting the address starts from the address last
    // read.
    samplerservice::Run(*s.station, Button::ReadAddress);
    // Queues the operator's answer for the prompt that SetAddress opens.
    s.temp.prompt.inputs.push_back(QStringLiteral("20"));
    s.server.clearRequests();
    samplerservice::Run(*s.station, Button::SetAddress);
    ASSERT_EQ(s.server.requests().size(), 1);
    // Exactly one frame goes out, and it is checked byte for byte.
    EXPECT_EQ(s.server.requests()[0].wire, "#0ESA14\r");
    EXPECT_EQ(teza->address(), 20);
    EXPECT_EQ(s.replies<SamplerReplies>().SamplerAddress, 20);
}

// An address the sampler cannot take, or a cancelled box, moves it nowhere.
TEST_F(FlowSamplerInput, SamplerAddressOutsideAByteIsNotSent) {
    samplerservice::Run(*s.station, Button::ReadAddress);
    // The inputs are above a byte (300), negative, non-numeric, and a cancelled prompt (an empty
    // optional). None of them may produce a request.
    for (const std::optional<QString>& typed : {std::optional<QString>(QStringLiteral("300")),
                                               std::optional<QString>(QStringLiteral("-1")),
                                               std::optional<QString>(QStringLiteral("x")),
                                               std::optional<QString>()}) {
        s.temp.prompt.inputs.push_back(typed);
        s.server.clearRequests();
        samplerservice::Run(*s.station, Button::SetAddress);
        // Waits briefly so that a request sent late would still be caught before the emptiness
        // check.
        s.server.waitForRequests(1, 50);
        EXPECT_TRUE(s.server.requests().isEmpty()) << typed.value_or(QStringLiteral("<cancel>")).toStdString();
    }
    EXPECT_EQ(teza->address(), kTezaAddress);
}

// A rewrite of the shared link during the address reading's wait (a cycle, a timer) does
// not send the start elsewhere.
TEST_F(FlowSamplerInput, SamplerStartStaysWithTheSamplerItsSearchFound) {
    // The sampler answers the first "GA" late, which leaves a window in which the link can be
    // rewritten while the service waits.
    pty->addFault(kTezaAddress, "GA", sim::SimFault::late(150).oneShot());
    // When "GA" arrives, the shared request link is pointed at the UDP line, as another user of
    // the link would do.
    QObject::connect(pty, &sim::SimLine::requestArrived, pty, [this](const sim::SimRequest& r) {
        if (r.code != "GA") return;
        s.comm().RequestLink = QStringLiteral("127.0.0.2");
        s.comm().RequestPort = int(s.line->port());
    });
    samplerservice::Run(*s.station, Button::Start);
    // Both codes still reach the sampler's line, so the start used the sampler its own search
    // found and not the rewritten link.
    EXPECT_EQ(Codes(), QList<QByteArray>({"GA", "MR"}));
    EXPECT_TRUE(teza->running);
}

// The digits 1, 3 and 9 are sent as typed; 0, "x", an empty box and "-" fall back to 1. Each run
// sends a single request whose body is "D" followed by the parameter.
TEST_F(FlowSamplerInput, ModuleInputSendsOneTestReadWithTheBoxParameter) {
    const struct {
        const char* box;
        QByteArray payload;
    } cases[] = {{"1", "1"}, {"3", "3"}, {"9", "9"}, {"0", "1"}, {"x", "1"}, {"", "1"}, {"-", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        s.server.clearRequests();
        statusTexts.clear();
        EXPECT_EQ(moduleinputtest::Run(*s.station, QString::fromUtf8(c.box)).outcome, ServiceOutcome::Sent);
        ASSERT_EQ(s.server.requests().size(), 1);
        EXPECT_EQ(s.server.requests()[0].address, kInputAddress);
        EXPECT_EQ(s.server.requests()[0].body, "D" + c.payload);
        EXPECT_TRUE(StatusShown("Testovaci data y QN_OJ1"));
    }
}

// Halves round to even: 2.5 gives 2, 3.5 gives 4, and 9.5 gives 10, which is out of range and so
// falls back to 1. The value 0.6 rounds to 1, 10 and the overflowing 1E300 fall back to 1, and a
// leading space is accepted (" 7" gives 7).
TEST_F(FlowSamplerInput, ModuleInputParameterIsRoundedAndBounded) {
    const struct {
        const char* box;
        int parameter;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"8.6", 9}, {"9.5", 1}, {"0.6", 1}, {"10", 1}, {"1E300", 1}, {" 7", 7}};
    for (const auto& c : cases) EXPECT_EQ(moduleinputtest::Parameter(QString::fromUtf8(c.box)), c.parameter) << c.box;
}

// Each window's commands refuse to send without their device and while a transaction
// runs; nothing reaches any device.
TEST_F(FlowSamplerInput, NothingIsSentWithoutTheDeviceOrWhileTheLineIsBusy) {
    // Each entry names a window, the device type its refusal message must mention, the slot
    // holding that device, and a call that runs the window's command.
    const struct {
        const char* name;
        const char* type;
        int slot;
        std::function<ServiceResult(Station&)> run;
    } windows[] = {
        {"transducer", "GELMA", kGelmaSlot, [](Station& st) { return transducerreadout::Read(st, [](Box, const QString&) {}); }},
        {"sampler", "TEZA_10", kTezaSlot, [](Station& st) { return samplerservice::Run(st, Button::Start); }},
        {"module input", "QN_OJ1", kInputSlot, [](Station& st) { return moduleinputtest::Run(st, QStringLiteral("3")); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        ProbeRecord& probe = s.station->probes[w.slot];
        const QString connection = probe.Connection;
        // With "RANDOM" as its connection the slot no longer qualifies, so the command must report
        // that there is no probe.
        probe.Connection = QStringLiteral("RANDOM");
        const ServiceResult none = w.run(*s.station);
        EXPECT_EQ(none.outcome, ServiceOutcome::NoProbe);
        EXPECT_TRUE(none.message.contains(QString::fromLatin1(w.type))) << none.message.toStdString();
        // The connection is restored before the busy check, so Busy is reported with the device
        // present.
        probe.Connection = connection;

        s.comm().InProgress = true;
        EXPECT_EQ(w.run(*s.station).outcome, ServiceOutcome::Busy);
        s.comm().InProgress = false;
    }
    // After all the refusals, the test waits up to its limit and requires that no request ever
    // arrived.
    s.server.waitForRequests(1, 100);
    EXPECT_TRUE(s.server.requests().isEmpty());
}

// A port number beyond 16 bits names no port: the request goes nowhere.
TEST_F(FlowSamplerInput, APortBeyondSixteenBitsReachesNoDevice) {
    // The port exceeds 65535 by exactly 65536. A port cut down to 16 bits would wrap to the
    // simulated line's real port (for example 105536 becomes 40000) and reach the device, so no
    // request may arrive.
    s.station->probes[kInputSlot].Connection = QStringLiteral("127.0.0.2:%1").arg(65536 + s.line->port());
    moduleinputtest::Run(*s.station, QStringLiteral("3"));
    s.server.waitForRequests(1, 100);
    EXPECT_TRUE(s.server.requests().isEmpty());
}

}  // namespace
