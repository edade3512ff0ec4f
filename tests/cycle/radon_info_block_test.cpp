/*
 * Tests the cycle's radon information block against a simulated radon probe on a simulated line.
 * The fixture adds the probe, gives it a station slot, and points the station's request link at
 * the sim line's port. It opens the information window for that slot and logs each request sent to
 * the probe's address. A test leaves a pending request, either directly or by pressing a
 * service-window button, then calls Turn to run the block once. It then checks the logged codes,
 * the sim probe's own logs, the window model and the station. onRequest lets a test act while a
 * given request is in flight, for example to close a window or add a one-shot fault.
 */
#include "comm/FamilyHarness.h"
#include "comm/RadonProbeCommands.h"
#include "cycle/RadonInfoBlock.h"
#include "devices/RadonWindow.h"
#include "displays/InfoWindow.h"
#include "sim/RadonProbeSim.h"

using namespace familytest;
using Box = RadonWindowModel::Box;

namespace {

// The request hook drops requests to any other address, so only this probe's traffic is logged.
constexpr int kRadonAddress = 7;
constexpr int kSlot = 4;

class RadonInfoBlockTest : public ::testing::Test {
protected:
    RadonInfoBlockTest() {
        // addDevice returns a base pointer, so the cast holds only because the object just made is
        // a RadonProbe; the test later uses it to set the probe's records and spectra and to read
        // what the probe was asked.
        probe = static_cast<sim::RadonProbe*>(
            s.line->addDevice(std::make_unique<sim::RadonProbe>(kRadonAddress)));
        ProbeRecord& p = st().probes[kSlot];
        p.Type = QStringLiteral("KORVIN");
        p.Address = kRadonAddress;
        p.Name = QStringLiteral("Radon sklep");
        // The connection text uses the sim line's own port, which is why the expected information
        // text is built with the same port.
        p.Connection = QStringLiteral("127.0.0.2:%1").arg(s.line->port());
        QObject::connect(s.line, &sim::SimLine::requestArrived, [this](const sim::SimRequest& r) {
            if (r.address != kRadonAddress) return;
            codes << r.code;
            bodies << r.body;
            // Captured while each request is in flight, so the list shows whether "&Zavřít" was
            // enabled during that exchange; index i of codes, bodies and closeWasEnabled belong to
            // the same request.
            closeWasEnabled << st().displays.Info.Command1Enabled;
            // Runs after the request is logged, so a hook that closes or reopens a window still
            // leaves that request in the logs.
            if (onRequest) onRequest(r);
        });
        st().comm.RequestLink = QStringLiteral("127.0.0.2");
        // The request link and port must match the probe's connection so the block's requests
        // reach the sim line.
        st().comm.RequestPort = int(s.line->port());
        // As the "Servisní okno" command leaves them.
        st().displays.SelectedProbe = kSlot;
        info::OpenInfoWindow(st(), info::Command::ShowState);
    }
    Station& st() { return *s.station; }
    RadonWindowModel& window() { return st().devices.Radon; }
    RadonReplies& replies() { return s.replies<RadonReplies>(); }
    // Clears only the fixture's logs, so assertions see one turn's traffic; the sim probe's
    // recordsAsked and blocksAsked are not cleared here, and tests clear them themselves.
    void Turn() {
        codes.clear();
        bodies.clear();
        closeWasEnabled.clear();
        RunRadonInfoBlock(st(), kSlot);
    }
    // Opens frm_radon and serves its load's "Načti parametry".
    void OpenServiceWindow() {
        radon::OpenWindow(st());
        Turn();
    }
    QStringList Row(int r) {
        QStringList cells;
        // Reads every column of the row, so a row shorter than the grid shows up as empty strings.
        for (int c = 0; c < window().Grid1.Cols(); ++c) cells << window().Grid1.Text(r, c);
        return cells;
    }
    // Pairs codes with bodies by index, returning the bodies of the matching requests in send
    // order.
    QList<QByteArray> Sent(const QByteArray& code) const {
        QList<QByteArray> out;
        for (int i = 0; i < codes.size(); ++i)
            if (codes[i] == code) out << bodies[i];
        return out;
    }

    FamilyStation s;
    sim::RadonProbe* probe = nullptr;
    QList<QByteArray> codes;
    QList<QByteArray> bodies;
    QList<bool> closeWasEnabled;
    std::function<void(const sim::SimRequest&)> onRequest;
};

// A turn sends these four codes in this order whatever is pending; a served request adds its codes
// after them, as in Base() + {"LWP"}.
const QByteArray kBaseExchanges[] = {"C", "LRV", "LRP", "N"};
QList<QByteArray> Base() { return QList<QByteArray>(std::begin(kBaseExchanges), std::end(kBaseExchanges)); }

// With nothing pending a turn makes the four exchanges and rewrites the information text;
// a code that is no radon request stays pending. "&Zavřít" is off during every exchange.
TEST_F(RadonInfoBlockTest, NothingPendingGivesTheFourExchangesAndTheInformationText) {
    // 0 means nothing is pending, and 7 and -1 are codes that are not radon requests; the block
    // must leave each unchanged.
    for (int pending : {0, 7, -1}) {
        SCOPED_TRACE(pending);
        st().devices.LeaveServiceRequest(QStringLiteral("frm_radon"), std::int16_t(pending));
        Turn();
        EXPECT_EQ(codes, Base());
        EXPECT_EQ(st().devices.ServiceRequest, pending);
        // One false for each of the four exchanges; after the turn the command is enabled again.
        EXPECT_EQ(closeWasEnabled, QList<bool>(4, false));
        EXPECT_TRUE(st().displays.Info.Command1Enabled);
    }
    const QString port = QString::number(s.line->port());
    // Lines are joined by "\r\n"; "Počet záznamů : 0" follows from the sim probe having no
    // records, and the other values are the sim's defaults.
    EXPECT_EQ(st().displays.Info.Text1,
              "Popis : Radon sklep\r\nIP:port :127.0.0.2:" + port +
                  "\r\nKód : KORVIN v 2.0\r\nv.č.: KORVIN-0117\r\nPočet záznamů : 0\r\n"
                  "N [Imp] = 512\r\nav [Bq/m3] = 140\r\nT [°C] = 21\r\nH [%] = 45\r\nImpVN = 3\r\n"
                  "Diskr 1 : 20 [kanal]\r\nDiskr 2 : 60 [kanal]\r\nDiskr 3 : 120 [kanal]\r\n"
                  "KalKon : 1000");
}

// A failed "C" or "LRV" shows its result code.
TEST_F(RadonInfoBlockTest, SilentProbeShowsTheResultCodes) {
    // Both faults make the probe silent, so both the device code and the serial number become the
    // result code ERR3.
    s.line->addFault(kRadonAddress, "C", sim::SimFault::silence());
    s.line->addFault(kRadonAddress, "LRV", sim::SimFault::silence());
    Turn();
    EXPECT_EQ(st().devices.InfoDeviceCode, "ERR3");
    EXPECT_EQ(st().devices.InfoSerialNumber, "ERR3");
    EXPECT_TRUE(st().displays.Info.Text1.contains("\r\nKód : ERR3\r\nv.č.: ERR3\r\n"));
}

TEST_F(RadonInfoBlockTest, OpeningFillsTheBoxesInTheNextTurn) {
    // Five records give the "5" box; until a turn answers, the boxes show "?" and the request
    // buttons stay disabled.
    probe->records.resize(5);
    radon::OpenWindow(st());
    EXPECT_FALSE(window().RequestButtonsEnabled);
    EXPECT_EQ(window().Boxes[Box::Gain], "?");
    Turn();
    EXPECT_EQ(codes, Base());
    // The boxes are compared in Box order.
    const QStringList boxes(window().Boxes.begin(), window().Boxes.end());
    EXPECT_EQ(boxes, QStringList({"KORVIN v 2.0", "KORVIN-0117", "1000", "20", "60", "120", "7", "5",
                                  "11", "2", "22", "3", "21 °C", "45 %"}));
    EXPECT_EQ(window().ClockText, "14:30:05 11.12.2026");
    EXPECT_TRUE(window().RequestButtonsEnabled);

    // Device texts are in the station's code page.
    probe->serialText = "RN-\x8A" "01";
    radon::PressRequest(st(), radon::ReadParameters);
    Turn();
    EXPECT_EQ(window().Boxes[Box::SerialNumber], QStringLiteral("RN-Š01"));
    EXPECT_TRUE(st().displays.Info.Text1.contains(QStringLiteral("\r\nv.č.: RN-Š01\r\n")));
    // A served request is reset to 0.
    EXPECT_EQ(st().devices.ServiceRequest, 0);
}

// The write sends the boxes and the PC clock with second 0.
TEST_F(RadonInfoBlockTest, WriteSendsTheBoxesAndThePcClock) {
    OpenServiceWindow();
    // Only the minute, hour, day, month and two-digit year of this clock are sent; the second goes
    // as 0.
    s.clock.Set(QDateTime(QDate(2026, 3, 5), QTime(14, 37, 52)));
    auto& b = window().Boxes;
    b[Box::Window1] = "10";
    b[Box::Window2] = " 80";
    b[Box::Window3] = "255";
    b[Box::Calibration] = "300";
    b[Box::RecordSetting] = "4";
    b[Box::Gain] = "9";
    radon::PressRequest(st(), radon::WriteParameters);
    Turn();
    EXPECT_EQ(codes, Base() + QList<QByteArray>{"LWP"});
    // The three windows come first (" 80" is sent as 80). Calibration 300 goes as 1 and 44, since
    // 1*256+44 = 300, high byte first. Then come the record setting 4, second 0, the clock's
    // minute, hour, day, month and year, and the gain 9 last.
    EXPECT_EQ(probe->lastParameterWrite, Bytes({10, 80, 255, 1, 44, 4, 0, 37, 14, 5, 3, 26, 9}));
    EXPECT_TRUE(window().RequestButtonsEnabled);
    EXPECT_EQ(st().devices.ServiceRequest, 0);
}

// A box that is no whole number or does not fit its field refuses the whole write.
TEST_F(RadonInfoBlockTest, WriteWithABadBoxSendsNothing) {
    // Each case names the bad box and the parameter name the warning must contain. 256 overflows a
    // byte window, 32768 and -1 fall outside the calibration range, and "" and "x5" have no
    // leading number. 255.5 rounds to 256, which does not fit a byte.
    const struct {
        Box box;
        const char* text;
        const char* named;
    } cases[] = {
        {Box::Window1, "abc", "D1"},     {Box::Window2, "", "D2"},
        {Box::Window3, "256", "D3"},     {Box::Calibration, "32768", "KalKo"},
        {Box::Calibration, "-1", "KalKo"}, {Box::Gain, "x5", "Zesílení"},
        {Box::RecordSetting, "255.5", "Tzaz"},
    };
    OpenServiceWindow();
    // The boxes as the read left them are restored before each case, so only one box is bad per
    // write.
    const auto design = window().Boxes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        window().Boxes = design;
        window().Boxes[c.box] = QString::fromUtf8(c.text);
        radon::PressRequest(st(), radon::WriteParameters);
        Turn();
        EXPECT_EQ(codes, Base());
        EXPECT_TRUE(st().status.WarningText().contains(QStringLiteral("Parametr %1 ").arg(QString::fromUtf8(c.named))))
            << st().status.WarningText().toStdString();
        EXPECT_EQ(st().devices.ServiceRequest, 0);
        EXPECT_TRUE(window().RequestButtonsEnabled);
    }
    // No case may reach the probe, so the probe never records a parameter write.
    EXPECT_TRUE(probe->lastParameterWrite.isEmpty());
}

// A box is read as every box of the station: its leading number, rounded to a whole one.
TEST_F(RadonInfoBlockTest, WriteTakesTheLeadingNumberOfEachBox) {
    const struct {
        const char* text;
        int sent;
    } cases[] = {{"60.0", 60}, {"60 x", 60}, {" 1e2", 100}, {"2.5", 2}, {"254.5", 254}};
    OpenServiceWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        window().Boxes[Box::Window2] = QString::fromLatin1(c.text);
        radon::PressRequest(st(), radon::WriteParameters);
        Turn();
        EXPECT_EQ(codes, Base() + QList<QByteArray>{"LWP"});
        // Makes sure index 1 exists; byte 1 is the second window, which carries Window2.
        ASSERT_EQ(probe->lastParameterWrite.size(), 13);
        EXPECT_EQ(quint8(probe->lastParameterWrite[1]), c.sent);
    }
}

// Another window's request (the GM probe window's write) is not the radon block's.
TEST_F(RadonInfoBlockTest, AnotherWindowsRequestIsLeftAlone) {
    OpenServiceWindow();
    // A request left by frm_TRV3D must survive the turn with its code and window name.
    st().devices.LeaveServiceRequest(QStringLiteral("frm_TRV3D"), 2);
    Turn();
    EXPECT_EQ(codes, Base());
    EXPECT_EQ(st().devices.ServiceRequest, 2);
    EXPECT_EQ(st().devices.ServiceRequestWindow, "frm_TRV3D");
}

TEST_F(RadonInfoBlockTest, RecordReadOutAsksEveryRecordInOrder) {
    const QStringList heading = {"Záznam", "Den", "Čas", "Teplota", "Vlhkost", "N1", "N2", "N3", "N4", "impVN"};
    OpenServiceWindow();
    // 257 records need record numbers above one byte.
    for (int n : {0, 3, 257}) {
        SCOPED_TRACE(n);
        probe->records.clear();
        for (int r = 1; r <= n; ++r)
            probe->records.append({.hour = quint8(r % 24), .minute = 5, .bytes = {19, 60},
                                   .words = {quint16(r), 2, 3, 4}, .impVN = 8});
        probe->recordsAsked.clear();
        radon::PressRequest(st(), radon::ReadRecords);
        Turn();
        // One heading row plus one row per record.
        EXPECT_EQ(window().Grid1.Rows(), n + 1);
        EXPECT_EQ(Row(0), heading);
        QList<int> expected;
        for (int r = 1; r <= n; ++r) expected << r;
        EXPECT_EQ(probe->recordsAsked, expected);
        EXPECT_TRUE(window().RequestButtonsEnabled);
    }
    // Record 256 goes as the bytes 1 and 0; the sim echoes the low byte as the day.
    EXPECT_EQ(Sent("Z").at(255), QByteArray("Z\x01\x00", 3));
    EXPECT_EQ(Row(3), QStringList({"3", "3", "03:05", "19", "60", "3", "2", "3", "4", "8"}));
}

// A record whose "RZ" fails shows its number and empty cells.
TEST_F(RadonInfoBlockTest, FailedRecordShowsNoOtherRecordsValues) {
    OpenServiceWindow();
    for (int r = 1; r <= 3; ++r) probe->records.append({.hour = 1, .minute = 2, .words = {7, 7, 7, 7}});
    // The record read-out uses the count read in an earlier turn, so a turn runs before the press.
    Turn();  // the record count is read in the turn before the request
    onRequest = [this](const sim::SimRequest& r) {
        // Added while record 1 is asked, the one-shot silence hits the next "Z", so record 2
        // fails.
        if (r.code == "Z" && r.body == QByteArray("Z\x00\x01", 3))
            s.line->addFault(kRadonAddress, "Z", [] { auto f = sim::SimFault::silence(); f.once = true; return f; }());
    };
    radon::PressRequest(st(), radon::ReadRecords);
    Turn();
    EXPECT_EQ(Row(1).at(2), "01:02");
    // The failed row keeps its number and nine empty cells, and record 3 is still read after it.
    EXPECT_EQ(Row(2), QStringList({"2", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(Row(3).at(5), "7");
}

// The questions are asked at the press; the cycle sends what was answered.
TEST_F(RadonInfoBlockTest, ClearingSendsWhatTheQuestionsAllowed) {
    // Each case holds the answers to the two questions (records, then spectrum) and the codes
    // expected after Base: "R" clears the records and "SC1" clears the spectrum.
    const struct {
        bool records, spectrum;
        QList<QByteArray> sent;
    } cases[] = {
        {false, false, {}}, {true, false, {"R"}}, {false, true, {"SC1"}}, {true, true, {"R", "SC1"}},
    };
    OpenServiceWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.join(',').toStdString());
        s.temp.prompt.answers = {c.records, c.spectrum};
        s.temp.prompt.asked.clear();
        radon::PressRequest(st(), radon::ClearRecords);
        // Both questions are asked at the press, before any turn, whatever the first answer was.
        EXPECT_EQ(s.temp.prompt.asked,
                  QStringList({"Dotaz|Opravdu chcete vymazat všechny záznamy ?",
                               "Dotaz|Opravdu chcete vymazat AKT spektrum ?"}));
        Turn();
        EXPECT_EQ(codes, Base() + c.sent);
        EXPECT_TRUE(window().RequestButtonsEnabled);
        EXPECT_EQ(st().devices.ServiceRequest, 0);
    }
}

TEST_F(RadonInfoBlockTest, SpectraGoIntoTheGridAndTheChart) {
    // The AKT channels hold c+1 and the buffered channels hold 200 + c % 50, so their maxima are
    // 96 and 249.
    for (int c = 0; c < sim::RadonProbe::Channels; ++c) {
        probe->current[size_t(c)] = quint8(c + 1);
        probe->buffered[size_t(c)] = quint8(200 + c % 50);
    }
    OpenServiceWindow();
    st().archive.GraphLogScale = true;
    radon::PressRequest(st(), radon::ReadAkt);
    Turn();
    // Six blocks of 16, starting at channel 1, cover channels 1 to 96.
    EXPECT_EQ(probe->blocksAsked, QList<int>({1, 17, 33, 49, 65, 81}));
    // A heading row plus channels 1 to 100; rows 97 to 100 show 0.
    EXPECT_EQ(window().Grid1.Rows(), 101);
    EXPECT_EQ(Row(0).mid(0, 3), QStringList({"kanal", "Nakt[imp]", ""}));
    EXPECT_EQ(Row(96).mid(0, 2), QStringList({"96", "96"}));
    EXPECT_EQ(Row(97).mid(0, 2), QStringList({"97", "0"}));
    EXPECT_EQ(Row(100).mid(0, 2), QStringList({"100", "0"}));
    const RadonChartModel& chart = window().Chart;
    EXPECT_EQ(chart.Points[RadonChartModel::Akt][95], 96);
    EXPECT_EQ(chart.Points[RadonChartModel::Akt][96], 0);
    // YMax is the largest AKT value, 96; the log scale comes from the archive's GraphLogScale.
    EXPECT_EQ(chart.YMax, 96);
    EXPECT_TRUE(chart.LogScale);

    radon::PressRequest(st(), radon::ReadBuf);
    Turn();
    EXPECT_EQ(Row(0).mid(0, 2), QStringList({"kanal", "Nbuf[imp]"}));
    EXPECT_EQ(Row(1).mid(0, 2), QStringList({"1", "200"}));
    // RadonSpectrum is indexed by channel number from 1, while the chart's Points are indexed from
    // 0.
    EXPECT_EQ(st().devices.RadonSpectrum[1], 200);
    EXPECT_EQ(chart.Points[RadonChartModel::Buf][0], 200);
    EXPECT_EQ(chart.Points[RadonChartModel::Akt][0], 1);  // the AKT set keeps its read-out
    // 249 = 200 + 49, the largest buffered value.
    EXPECT_EQ(chart.YMax, 249);
}

// A spectrum with a block missing is not shown: the grid, the chart and the channels keep
// the read-out before, and the banner names the block that failed.
TEST_F(RadonInfoBlockTest, IncompleteSpectrumChangesNothingShownAndSaysWhichBlockFailed) {
    // The first read shows 5 in every channel; the probe then switches to 9, so any 9 shown would
    // come from the failed read.
    probe->current.fill(5);
    OpenServiceWindow();
    radon::PressRequest(st(), radon::ReadAkt);
    Turn();
    probe->current.fill(9);
    onRequest = [this](const sim::SimRequest& r) {
        // Set while block 33 is asked: the block after it comes short.
        if (r.code == "SA" && r.body.endsWith(char(33)))
            s.line->addFault(kRadonAddress, "SA", [] { auto f = sim::SimFault::shortBy(3); f.once = true; return f; }());
    };
    radon::PressRequest(st(), radon::ReadAkt);
    Turn();
    EXPECT_EQ(Row(0).mid(0, 2), QStringList({"kanal", "Nakt[imp]"}));
    // Row 50, channel 50 and chart point 49 all keep the 5 from the earlier read.
    EXPECT_EQ(Row(50).mid(0, 2), QStringList({"50", "5"}));
    EXPECT_EQ(st().devices.RadonSpectrum[50], 5);
    EXPECT_EQ(window().Chart.Points[RadonChartModel::Akt][49], 5);
    // Block 49 arrived 3 bytes short, so the warning names channel 49.
    EXPECT_EQ(st().status.WarningText(),
              QStringLiteral("Spektrum AKT: část od kanálu 49 nepřišla, spektrum nebylo načteno."));
    EXPECT_TRUE(window().RequestButtonsEnabled);

    // A whole spectrum after a record read-out replaces the whole grid.
    onRequest = nullptr;
    probe->records.resize(2);
    // This turn reads the count of two records before their read-out.
    Turn();
    radon::PressRequest(st(), radon::ReadRecords);
    Turn();
    radon::PressRequest(st(), radon::ReadBuf);
    Turn();
    // After the ten-column record grid, a full spectrum row keeps only the channel and its value;
    // the other eight cells are empty.
    EXPECT_EQ(Row(1), QStringList({"1", QString::number(probe->buffered[0]), "", "", "", "", "", "", "", ""}));
}

TEST_F(RadonInfoBlockTest, AllZeroSpectrumPutsTheYAxisFrom0To0) {
    OpenServiceWindow();
    // An all-zero spectrum must pull both the window chart and the archive's GraphYMax down from
    // 500 to 0.
    st().archive.GraphYMax = 500;  // as the archive chart left it
    radon::PressRequest(st(), radon::ReadBuf);
    Turn();
    EXPECT_EQ(window().Chart.YMax, 0);
    EXPECT_EQ(st().archive.GraphYMax, 0);
}

// "Nový graf" zeroes every channel, 97 to 100 included, and clears the grid.
TEST_F(RadonInfoBlockTest, NewGraphZeroesTheChannels) {
    OpenServiceWindow();
    st().devices.RadonSpectrum.fill(4);
    radon::PressNewGraph(st());
    // Channels are checked from 1 to 100, so channels 97 to 100, which no block reads, are zeroed
    // as well.
    for (int c = 1; c <= 100; ++c) EXPECT_EQ(st().devices.RadonSpectrum[size_t(c)], 0) << c;
    EXPECT_EQ(window().Chart.Points[RadonChartModel::Buf][99], 0);
    EXPECT_TRUE(window().RequestButtonsEnabled);
}

// Closing either window during a long read-out: no further "RZ", no crash, nothing reopens.
TEST_F(RadonInfoBlockTest, ClosingDuringARecordReadOutStopsIt) {
    // The unary plus turns each captureless lambda into a function pointer, so the initializer
    // list has a single type.
    for (auto close : {+[](Station& st) { radon::PressClose(st); },
                       +[](Station& st) { info::PressEscape(st); },
                       +[](Station& st) { radon::WindowClosed(st); }}) {
        // An earlier pass may have closed the information window, so it is reopened first.
        if (!st().displays.Info.Open) info::OpenInfoWindow(st(), info::Command::ShowState);
        OpenServiceWindow();
        probe->records.resize(40);
        Turn();
        onRequest = [&](const sim::SimRequest& r) {
            // The window closes while record 3 is asked, so the probe must have seen records 1 to
            // 3 only.
            if (r.code == "Z" && r.body == QByteArray("Z\x00\x03", 3)) close(st());
        };
        radon::PressRequest(st(), radon::ReadRecords);
        probe->recordsAsked.clear();
        Turn();
        onRequest = nullptr;
        EXPECT_EQ(probe->recordsAsked, QList<int>({1, 2, 3}));
        EXPECT_EQ(st().devices.ServiceRequest, 0);
        EXPECT_TRUE(st().displays.Info.Command1Enabled);
        // Each pass ends with the service window closed, so the next pass opens it afresh.
        radon::WindowClosed(st());
    }
}

// The information window opened for another probe while the block waits is that probe's:
// it gets none of the radon text, its "&Zavřít" is left alone, and a record read-out stops.
TEST_F(RadonInfoBlockTest, WindowOpenedMeanwhileForAnotherProbeGetsNothing) {
    constexpr int kOther = kSlot + 1;
    ProbeRecord& other = st().probes[kOther];
    other.Type = QStringLiteral("TRV3D");
    other.Name = QStringLiteral("Gama brána");
    // Sharing the connection puts the other probe's window on the same sim line.
    other.Connection = st().probes[kSlot].Connection;
    QString opened;
    auto openOther = [&] {
        st().displays.SelectedProbe = kOther;
        info::OpenInfoWindow(st(), info::Command::ShowState);
        opened = st().displays.Info.Text1;
    };
    onRequest = [&](const sim::SimRequest& r) {
        // Opened while "LRP" is in flight, the other probe's window must keep the text it opened
        // with.
        if (r.code == "LRP") openOther();
    };
    Turn();
    ASSERT_EQ(st().displays.Info.Probe, kOther);
    EXPECT_EQ(st().displays.Info.Text1, opened);
    EXPECT_FALSE(st().displays.Info.Text1.contains(QStringLiteral("Radon sklep")));

    onRequest = nullptr;
    st().displays.SelectedProbe = kSlot;
    info::OpenInfoWindow(st(), info::Command::ShowState);
    OpenServiceWindow();
    probe->records.resize(40);
    Turn();
    onRequest = [&](const sim::SimRequest& r) {
        // Opening another probe's window during record 3's request ends the read-out at record 3.
        if (r.code == "Z" && r.body == QByteArray("Z\x00\x03", 3)) openOther();
    };
    radon::PressRequest(st(), radon::ReadRecords);
    probe->recordsAsked.clear();
    Turn();
    onRequest = nullptr;
    EXPECT_EQ(probe->recordsAsked, QList<int>({1, 2, 3}));
    EXPECT_EQ(st().displays.Info.Probe, kOther);
    EXPECT_EQ(st().displays.Info.Text1, opened);
}

// The information window closed while the block waits keeps none of its text for the next
// opening.
TEST_F(RadonInfoBlockTest, InformationWindowClosedDuringTheExchangesGetsNoText) {
    onRequest = [this](const sim::SimRequest& r) {
        // Escape during "LRP" closes the window; the turn must then write nothing to it, leaving
        // the design text.
        if (r.code == "LRP") info::PressEscape(st());
    };
    Turn();
    EXPECT_EQ(st().displays.Info.Text1, InfoWindowModel::DesignText1);
}

// Closing the window drops its pending request; another window's stays.
TEST_F(RadonInfoBlockTest, ClosingDropsOnlyItsOwnRequest) {
    radon::OpenWindow(st());
    // Closing the window drops the request that opening left, and unloads frm_radon.
    radon::WindowClosed(st());
    EXPECT_EQ(st().devices.ServiceRequest, 0);
    EXPECT_FALSE(st().forms.IsFormLoaded("frm_radon"));
    radon::OpenWindow(st());
    st().devices.LeaveServiceRequest(QStringLiteral("frm_TRV3D"), 1);
    // A frm_TRV3D request stays pending through the close, and the information window closes with
    // the radon window.
    radon::PressClose(st());
    EXPECT_EQ(st().devices.ServiceRequest, 1);
    EXPECT_FALSE(st().displays.Info.Open);
}

TEST_F(RadonInfoBlockTest, EscapeResumesThePausedCycle) {
    radon::OpenWindow(st());
    st().cycle.CyclePaused = true;
    // Escape resumes a paused cycle and closes both the radon window and the information window.
    radon::PressEscape(st());
    EXPECT_FALSE(st().cycle.CyclePaused);
    EXPECT_FALSE(window().Open);
    EXPECT_FALSE(st().displays.Info.Open);
}

TEST_F(RadonInfoBlockTest, HiddenWriteButtonOnlySaysItIsNotAvailable) {
    radon::OpenWindow(st());
    // The hidden button only shows the warning with the exclamation icon; the pending request is
    // expected to still be 1 afterwards.
    radon::PressHiddenWrite(st());
    EXPECT_EQ(s.temp.prompt.asked.last(), "Varování|Tato funkce není přístupná !");
    EXPECT_EQ(s.temp.prompt.told.back().icon, Prompt::Icon::Exclamation);
    EXPECT_EQ(st().devices.ServiceRequest, 1);
}

}  // namespace
