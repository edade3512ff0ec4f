/*
 * Tests panel command codes run through a FamilyStation over simulated UDP. A table of cases each
 * prepares frame values and queues an answer under the request's first byte, then runs a code. It
 * compares the encoded request, the Answer text, LastResultLine, status panel 1 and the fields
 * decoded into PanelReplies. Further tests check feeds that expect no answer, and check that short
 * or invalid answers leave every stored value untouched. A fixture with a simulated HUR16 panel
 * holding three records tests the download that reads the count first and then the records.
 */
#include "comm/FamilyHarness.h"
#include "comm/PanelCommands.h"
#include "common/Cp1250.h"
#include "sim/PanelSim.h"
#include <functional>

using namespace familytest;

namespace {

// PanelReplies is where the decoders store clock, record count, record and configuration values.
PanelReplies& Panel(FamilyStation& s) { return s.replies<PanelReplies>(); }

// A record of 2026-03-05 14:00, 10 minutes, channel 1 = 123 x 10^2, the others 0.
QByteArray RecordBody() {
    return Bytes({'Z', 5, 3, 26, 14, 0, 10, 0x20, 0x7B}) + QByteArray(30, '\0');
}

QByteArray RecordText() {
    QByteArray text = "05.03.2026 14:00 T [min]:1001 - 1.230E+04 , ";
    for (int k = 2; k <= 16; ++k) text += QByteArray::number(k).rightJustified(2, '0') + " - 0.000E+00 , ";
    return text;
}

// Shared by the write and read cases; the read case expects it shown as "Adresa:3, Pod-Adresa:1,
// Typ:12" and stored as "030112", two digits per field.
QByteArray ConfigRecord() {
    return Bytes({7, 3, 1, 12}) + Bytes({0x00, 0x64, 0x00, 0xC8}) + "1" + "SONDA 7        " + Bytes({0});
}

// `code` and `parameter` are what Run gets, and `setUp` runs before the answer is queued;
// `requestBody` and `answerBody` are frame bodies without address framing.
struct PanelCase {
    const char* name;
    QByteArray code;
    QByteArray parameter;
    std::function<void(FamilyStation&)> setUp;
    QByteArray requestBody;
    QByteArray answerBody;
    QByteArray answer;        // Answer afterwards (empty when not written)
    QByteArray resultLine;    // after "A:"; "%" stands for the answer dump
    QString status;           // status panel 1 afterwards ("%" the dump); empty: not checked
    std::function<void(FamilyStation&)> check;
};

const QList<PanelCase>& PanelCases() {
    static const QList<PanelCase> cases = {
        {"set the clock", "Hn_HUR16", {}, {}, Bytes({'H', 'n', 5, 3, 26, 14, 7}), "Hn", {},
         " 5   %\r\n", QStringLiteral("A: 5   %"), {}},
        {"read the clock", "H_HUR16", {}, {}, "H", Bytes({'H', 5, 3, 26, 14, 7, 60}), {},
         " 5   5.3.2026 14:07 Cas_k=60[s]\r\n",
         QStringLiteral("Panel HUR16 čas A:5   5.3.2026 14:07 Cas_k=60[s]"),
         [](FamilyStation& s) {
             EXPECT_EQ(Panel(s).PanelClock, QDateTime(QDate(2026, 3, 5), QTime(14, 7, 0)));
         }},
        {"record count", "z_HUR16", {}, {}, "z", Bytes({'z', 1, 2}), Cp("Počet záznamů HUR16 Ok"),
         Cp(" 5   Počet záznamů v HUR16 je :258\r\n"), QStringLiteral("test - Odp Ok! je :258"),
         [](FamilyStation& s) { EXPECT_EQ(Panel(s).PanelRecordCount, 258); }},
        {"one record", "Z_HUR16", {},
         [](FamilyStation& s) {
             // FrameValues[1] and [2] become the request's second and third bytes, giving {'Z', 1,
             // 4}.
             s.comm().FrameValues[1] = 1;
             s.comm().FrameValues[2] = 4;
         },
         Bytes({'Z', 1, 4}), RecordBody(), Cp("Záznamy HUR16 Ok"), " 5   " + RecordText() + "\r\n", {},
         [](FamilyStation& s) {
             const PanelReplies& p = Panel(s);
             EXPECT_EQ(p.PanelRecordTime, QDateTime(QDate(2026, 3, 5), QTime(14, 0, 0)));
             // Index 0 holds the record's minutes and index 1 holds channel 1.
             EXPECT_EQ(p.PanelRecordValues[0], 10.0f);
             EXPECT_EQ(p.PanelRecordValues[1], 12300.0f);
             EXPECT_EQ(p.PanelRecordValues[16], 0.0f);
         }},
        {"clearing answered shortly", "Z_HUR16", {},
         [](FamilyStation& s) { s.comm().FrameValues[1] = s.comm().FrameValues[2] = 0; },
         Bytes({'Z', 0, 0}), Bytes({'Z', 'K'}), "K", " 5 K\r\n", {}, {}},
        {"channel configuration written", "W_HUR16", ConfigRecord() + Bytes({10}), {},
         "SW" + ConfigRecord() + Bytes({10}), "SW", {}, " 5   %\r\n",
         QStringLiteral("A: 5   %"), {}},
        {"channel configuration read", "R_HUR16", Bytes({7}), {}, Bytes({'S', 'R', 7}),
         "R" + ConfigRecord().mid(1) + Bytes({10}), {}, " 5   Adresa:3, Pod-Adresa:1, Typ:12\r\n",
         QStringLiteral("A: 5   Adresa:3, Pod-Adresa:1, Typ:12"),
         [](FamilyStation& s) { EXPECT_EQ(Panel(s).PanelConfigText, "030112"); }},
        {"master mode", "X_HUR16", {}, {}, "x", "x", {}, " 5   %\r\n", {}, {}},
    };
    return cases;
}

}  // namespace

// Each case gets a fresh station, so no decoded value or clock carries over into the next case.
TEST(PanelCommands, RequestsAndDecodedRepliesOverUdp) {
    for (const PanelCase& c : PanelCases()) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        if (c.setUp) c.setUp(s);
        // The simulated device answers any request whose body starts with this byte.
        s.Answer(c.requestBody.left(1), c.answerBody);
        const Result r = s.Run(c.code, c.parameter);
        EXPECT_EQ(r.command, sim::EncodeFrame(FamilyStation::kAddress, 0, c.requestBody));
        EXPECT_EQ(r.answer, c.answer);
        // The dump is of the whole answer frame, address included, and it replaces "%" in the
        // expected line and status.
        const QByteArray dump = Dump(AnswerFrame(FamilyStation::kAddress, c.answerBody));
        QByteArray line = c.resultLine;
        line.replace("%", dump);
        EXPECT_EQ(s.comm().LastResultLine, "A:" + line);
        if (!c.status.isEmpty()) {
            QString status = c.status;
            status.replace(u'%', QString::fromLatin1(dump));
            EXPECT_EQ(s.station->status.PanelText(1), status);
        }
        if (c.check) c.check(s);
    }
}

// The feeds are telegrams the panels never answer: the transaction returns right after
// sending, however long the answer time-out, and writes nothing into Answer, which the
// telegram has left.
TEST(PanelCommands, FeedsReturnAtOnceWithoutAnAnswer) {
    FamilyStation s;
    // A data panel at bus address 9 that counts the feeds it receives and keeps what they carried.
    auto* panel = static_cast<sim::DataPanel*>(s.line->addDevice(std::make_unique<sim::DataPanel>(9)));
    // With a time-out this long, any wait for an answer would stall the test, so prompt returns
    // show that feeds do not wait.
    s.comm().AnswerTimeout = 600000.0f;
    const QByteArray telegram = Bytes({'H', 1, 4, 0x10, 0x64, 0x00, 0x2A});
    Result r = s.Run("D_PANEL", telegram, 9);
    EXPECT_EQ(r.command, sim::EncodeFrame(9, 0, telegram));
    EXPECT_EQ(r.answer, "");
    EXPECT_EQ(r.end, TransactionEnd::Completed);
    r = s.Run("S_PANEL", "AAP", 9);
    // S_PANEL sends its parameter prefixed with "D", while D_PANEL sends its telegram as the body
    // unchanged.
    EXPECT_EQ(r.command, sim::EncodeFrame(9, 0, "DAAP"));
    EXPECT_EQ(r.answer, "");
    EXPECT_EQ(r.end, TransactionEnd::Completed);
    EXPECT_TRUE(s.comm().LastResultLine.isEmpty());

    // Run returns before the panel has necessarily handled the frames, so the test waits for both
    // requests first.
    ASSERT_TRUE(s.server.waitForRequests(2, 2000));
    EXPECT_EQ(panel->feeds, 2);
    EXPECT_EQ(panel->states, "AAP");
    EXPECT_EQ(panel->lines[1].type, 4);
    EXPECT_EQ(panel->lines[1].limit, Bytes({0x10, 0x64}));
    EXPECT_EQ(panel->lines[1].value, Bytes({0x00, 0x2A}));
}

TEST(PanelCommands, ShortAnswersAndBadRequests) {
    struct Case {
        const char* name;
        QByteArray code;
        QByteArray parameter;
        QByteArray answerBody;  // empty: nothing is to be sent at all
        std::function<void(FamilyStation&)> setUp;
        TransactionEnd end;     // Completed: decoded to nothing; Failed: a run-time fault
    } cases[] = {
        {"record count of the echo alone", "z_HUR16", "stale", "z", {}, TransactionEnd::Completed},
        {"record count without its low byte", "z_HUR16", "stale", Bytes({'z', 1}), {},
         TransactionEnd::Failed},
        {"record count of 32768", "z_HUR16", "stale", Bytes({'z', 128, 0}), {}, TransactionEnd::Failed},
        {"configuration of 25 body bytes", "R_HUR16", Bytes({7}),
         "R" + ConfigRecord().mid(1), {}, TransactionEnd::Completed},
        {"clock cut short", "H_HUR16", "stale", Bytes({'H', 5, 3, 26, 14, 7}), {}, TransactionEnd::Failed},
        {"clock on the 30th of February", "H_HUR16", "stale", Bytes({'H', 30, 2, 26, 14, 7, 0}), {},
         TransactionEnd::Failed},
        {"record at 25 o'clock", "Z_HUR16", "stale",
         Bytes({'Z', 5, 3, 26, 25, 0, 10}) + QByteArray(32, '\0'),
         [](FamilyStation& s) { s.comm().FrameValues[1] = 0, s.comm().FrameValues[2] = 1; },
         TransactionEnd::Failed},
        {"record number byte of 256", "Z_HUR16", "stale", {},
         [](FamilyStation& s) { s.comm().FrameValues[1] = 256; }, TransactionEnd::Failed},
        {"clock before 2000", "Hn_HUR16", "stale", {},
         [](FamilyStation& s) { s.clock.Set(QDateTime(QDate(1999, 12, 31), QTime(23, 59))); },
         TransactionEnd::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        if (c.setUp) c.setUp(s);
        if (!c.answerBody.isEmpty())
            s.Answer(c.code == "R_HUR16" ? QByteArray("S") : c.answerBody.left(1), c.answerBody);
        PanelReplies& p = Panel(s);
        // Every stored value is preset to 77 or a 2020 date, so any partial decode or clearing
        // would show below.
        p.PanelRecordCount = 77;
        p.PanelConfigText = "77";
        p.PanelClock = p.PanelRecordTime = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
        p.PanelRecordValues.fill(77);
        const Result r = s.Run(c.code, c.parameter);
        EXPECT_EQ(r.answer, "");
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(p.PanelRecordCount, 77);
        EXPECT_EQ(p.PanelConfigText, "77");
        EXPECT_EQ(p.PanelClock, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        EXPECT_EQ(p.PanelRecordTime, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        EXPECT_EQ(p.PanelRecordValues[1], 77.0f);
        // Cases with no answer must be refused before anything is sent; a short wait then shows no
        // request reached the server.
        if (c.answerBody.isEmpty()) {
            s.server.waitForRequests(1, 50);
            EXPECT_TRUE(s.server.requests().isEmpty());
        }
    }
}

// Three records at bus address 4: record r is taken on 2026-03-r at (10+r):15, lasts 10·r minutes
// and has channel words r·100+ch, e.g. record 2, channel 15 = 215.
class PanelRecordDownload : public ::testing::Test {
protected:
    PanelRecordDownload() {
        panel = static_cast<sim::Hur16Panel*>(s.line->addDevice(std::make_unique<sim::Hur16Panel>(4)));
        for (int r = 1; r <= 3; ++r) {
            sim::Hur16Panel::Record record;
            record.time = QDateTime(QDate(2026, 3, r), QTime(10 + r, 15));
            record.minutes = quint8(10 * r);
            for (int ch = 0; ch < 16; ++ch) record.words[ch] = quint16(r * 100 + ch);
            panel->records.append(record);
        }
    }
    // Gives -1 when the count is not answered, as the last test shows.
    int Count() {
        return comm::ReadPanelRecordCount(*s.station, QStringLiteral("127.0.0.2"), s.line->port(), 4);
    }
    // The count first, then the records it names.
    comm::PanelRecordDownload Read() {
        // A failed count of -1 is clamped to 0, so no record is then asked for.
        const int count = Count();
        return comm::ReadPanelRecords(*s.station, QStringLiteral("127.0.0.2"), s.line->port(), 4,
                                      std::max(count, 0));
    }
    FamilyStation s;
    sim::Hur16Panel* panel = nullptr;
};

// The download reads the records the panel holds, from the last to the first, and leaves
// them in the panel.
TEST_F(PanelRecordDownload, ReadsEveryRecordThePanelHolds) {
    const comm::PanelRecordDownload download = Read();
    EXPECT_TRUE(download.Complete());
    EXPECT_EQ(download.Count, 3);
    ASSERT_EQ(download.Records.size(), 3);
    EXPECT_EQ(panel->recordsAsked, (QList<int>{3, 2, 1}));
    for (int i = 0; i < 3; ++i) {
        const comm::PanelStoredRecord& rec = download.Records[i];
        // Records come last to first, so Records[0] is record 3.
        const int r = 3 - i;
        EXPECT_EQ(rec.Number, r);
        EXPECT_EQ(rec.Time, QDateTime(QDate(2026, 3, r), QTime(10 + r, 15)));
        EXPECT_EQ(rec.Minutes, 10 * r);
        // Words below 1000 are the value itself (exponent 0).
        EXPECT_EQ(rec.Values[0], float(r * 100));
        // For r = 3 this is 315.
        EXPECT_EQ(rec.Values[15], float(r * 100 + 15));
    }
    EXPECT_EQ(panel->records.size(), 3);
    EXPECT_EQ(panel->clears, 0);
}

// A record that is not answered ends the download: nothing after it is read, and no record
// is handed back with another record's values.
TEST_F(PanelRecordDownload, StopsAtTheFirstRecordNotRead) {
    // Record 3 answers, record 2 does not (the fault is set once record 3 was asked).
    int asked = 0;
    QObject::connect(s.line, &sim::SimLine::requestArrived, [&](const sim::SimRequest& rq) {
        // The `asked` counter arms the one-shot silence only after the first Z request, so record
        // 3 answers and record 2 does not.
        if (rq.code == "Z" && ++asked == 1) s.line->addFault(4, "Z", sim::SimFault::silence().oneShot());
    });
    const comm::PanelRecordDownload download = Read();
    EXPECT_FALSE(download.Complete());
    ASSERT_EQ(download.Records.size(), 1);
    // Record 1 is never asked, and record 2's slot is left out rather than filled with record 3's
    // values.
    EXPECT_EQ(download.Records[0].Number, 3);
    EXPECT_EQ(panel->recordsAsked, (QList<int>{3, 2}));

    panel->records.clear();
    // A count of 0 gives a complete download with no records.
    const comm::PanelRecordDownload empty = Read();
    EXPECT_TRUE(empty.Complete());
    EXPECT_TRUE(empty.Records.isEmpty());

    // Silencing the count request makes Count report -1.
    s.line->addFault(4, "z", sim::SimFault::silence().oneShot());
    EXPECT_EQ(Count(), -1);
}
