/*
 * Drives the data collection module's commands through FamilyStation and checks both what goes out
 * and what is decoded. Table cases script a device at address 5 to answer a given request body,
 * then compare the framed request, the answer string, the result line and the reply stores.
 * Further tests cover parameters and clocks that cannot be sent, and bad answers that must not
 * overwrite earlier values. The second half puts a simulated module with three records at address
 * 2 and reads it channel by channel through ModuleRecordReadout. The read-out's state stays in the
 * station, so ClearReadModules clears the module only when every channel probe has read every
 * record.
 */
#include "comm/DataModuleCommands.h"
#include "comm/FamilyHarness.h"
#include "comm/ModuleRecordReadout.h"
#include "common/Cp1250.h"
#include "sim/DataCollectionModuleSim.h"
#include <functional>
#include <limits>

using namespace familytest;

namespace {

DataModuleReplies& Vask(FamilyStation& s) { return s.replies<DataModuleReplies>(); }

// Writes the values into FrameValues from index 1 on, leaving index 0 alone; {3, 1, 7, '2'} fills
// indices 1 to 4. They are doubles so cases can pass values that do not fit a byte or are not
// whole.
void Parameters(FamilyStation& s, const QList<double>& values) {
    int k = 1;
    for (double v : values) s.comm().FrameValues[k++] = v;
}

// One table row: the parameters, the request body that must be framed, the body the scripted
// device answers with, and what the station must show afterwards. answer is always compared, so an
// empty one expects an empty answer.
struct VaskCase {
    const char* name;
    QByteArray code;
    QList<double> parameters;
    QByteArray requestBody;
    QByteArray answerBody;
    QByteArray answer;       // Answer afterwards
    QByteArray resultLine;   // LastResultLine; empty: not checked
    std::function<void(FamilyStation&)> check;
};

const QList<VaskCase>& VaskCases() {
    // Rows marked dump expect the answer as space-separated decimals of the answer frame. The two
    // default decoder rows expect no answer and three spaces after the address. Counts and times
    // are big-endian: the capped count 0x01F4, which is 500, is reported as 460. The record time's
    // 0x0014, 20 units, gives 60 seconds, the same three seconds per unit as the read-out test's
    // 40 units giving 120 seconds. The record value is a little-endian float, so 00 00 80 3F is 1.
    static const QList<VaskCase> cases = {
        {"activation flags (dump)", "A_VASK", {0x80, 0x01}, Bytes({'A', 0x80, 0x01}), Bytes({'A', 0}),
         "64 0 5 2 65 0 72 ", "A: 5 64 0 5 2 65 0 72 \r\n", {}},
        {"channel data", "D_VASK", {3}, Bytes({'D', 3}), Bytes({'D', 3, 2, 0x10, 0x64, 0x10, 0x7B}),
         Cp("Kanál:3 typ:2 limit:1000 data:1230"), Cp("VASK ADR:5 Kanál:3 typ:2 limit:1000 data:1230\r\n"),
         [](FamilyStation& s) {
             // One channel answer feeds three places: type and limit go into FrameValues[2] and
             // [3] and the data into the archive, each also shown in the answer text.
             EXPECT_EQ(s.comm().FrameValues[2], 2);
             EXPECT_EQ(s.comm().FrameValues[3], 1000);
             EXPECT_EQ(s.archive().RecordValue, 1230.0f);
         }},
        {"initialise clock (dump)", "I_VASK", {}, "I", Bytes({'I', 0}), "64 0 5 2 73 0 80 ",
         "A: 5 64 0 5 2 73 0 80 \r\n", {}},
        {"set the clock from the PC", "K_VASK", {}, Bytes({'K', 0x07, 0x14, 0x05, 0x03, 0x26, 0x09}),
         Bytes({'K', 0}), "64 0 5 2 75 0 82 ", "A: 5 64 0 5 2 75 0 82 \r\n",
         [](FamilyStation& s) {
             // Read against the year 2000 row below, the six request bytes run minute, hour, day,
             // month, year, second. Afterwards FrameValues holds 0 at index 0 and those six bytes
             // at indices 1 to 6.
             const double expected[7] = {0, 0x07, 0x14, 0x05, 0x03, 0x26, 0x09};
             for (int k = 0; k < 7; ++k) EXPECT_EQ(s.comm().FrameValues[k], expected[k]);
         }},
        {"channel limit (default decoder)", "L_VASK", {3, 0x10, 0x64}, Bytes({'L', 3, 0x10, 0x64}),
         Bytes({'L', 0}), {}, "A: 5   64 0 5 2 76 0 83 \r\n", {}},
        {"parameter M", "M_VASK", {7}, Bytes({'M', 7}), Bytes({'M', 7, 0x11, 0xC2}), {}, {},
         [](FamilyStation& s) {
             // The decoded value lands in FrameValues[2], and nothing is written to the result
             // line.
             EXPECT_EQ(s.comm().FrameValues[2], 4500);
             EXPECT_TRUE(s.comm().LastResultLine.isEmpty());
         }},
        {"clear records (dump)", "R_VASK", {}, "R", Bytes({'R', 0}), "64 0 5 2 82 0 89 ",
         "A: 5 64 0 5 2 82 0 89 \r\n", {}},
        {"module state", "S_VASK", {}, "S", Bytes({'S', 0, 0, 0, 0x80, 0x01, 0x00, 0x02, 0x00, 0x04}),
         " stav: 1000000000000001 | 0100000000000000 | 0010000000000000",
         "VASK ADR:5  stav: 1000000000000001 | 0100000000000000 | 0010000000000000\r\n",
         [](FamilyStation& s) {
             // The three 16-bit state words come out as binary strings, most significant bit
             // first, and FrameValues[1] to [6] hold the answer's last six bytes.
             EXPECT_EQ(Vask(s).ModuleState1, "1000000000000001");
             EXPECT_EQ(Vask(s).ModuleState3, "0010000000000000");
             EXPECT_EQ(s.comm().FrameValues[1], 0x80);
             EXPECT_EQ(s.comm().FrameValues[6], 0x04);
             EXPECT_FALSE(s.comm().ReceiveResult.isEmpty());  // FinishLogged keeps the answer
         }},
        {"module clock", "T_VASK", {}, "T", Bytes({'T', 0x09, 0x07, 0x14, 0x05, 0x03, 0x26}),
         "05.03.26 14:07:09", Cp("VASK ADR:5 čas: 05.03.26 14:07:09\r\n"),
         [](FamilyStation& s) {
             // The clock answer lists second, minute, hour, day, month and year. The bytes 0x14
             // and 0x26 come out as 14 and 26, so each byte is read as two decimal digits.
             const auto& c = Vask(s).ModuleClock;
             EXPECT_EQ(QList<int>({c.Day, c.Month, c.Year, c.Hour, c.Minute, c.Second}),
                       QList<int>({5, 3, 26, 14, 7, 9}));
         }},
        {"channel settings (dump)", "X_VASK", {3, 1, 7, '2'}, Bytes({'X', 3, 1, 7, '2'}),
         Bytes({'X', 0}), "64 0 5 2 88 0 95 ", "A: 5 64 0 5 2 88 0 95 \r\n", {}},
        {"parameter Y (default decoder)", "Y_VASK", {2}, Bytes({'Y', 2}), Bytes({'Y', 0}), {},
         "A: 5   64 0 5 2 89 0 96 \r\n", {}},
        {"record count capped", "Zp_VASK", {0, 0, 1}, Bytes({'Z', 0, 0, 1}), Bytes({'Z', 0x01, 0xF4}),
         "460", Cp("VASK ADR:5 Počet záznamů: 460\r\n"),
         [](FamilyStation& s) { EXPECT_EQ(Vask(s).ModuleRecordCounts[5], 460); }},
        {"record time", "Zt_VASK", {0, 2, 0}, Bytes({'Z', 0, 2, 0}),
         Bytes({'Z', 0x05, 0x03, 0x14, 0x07, 0x09, 0x00, 0x14}), "05.03. 14:07:09",
         Cp("VASK ADR:5 čas záznamu: 05.03. 14:07:09 doba měření:60\r\n"),
         [](FamilyStation& s) { EXPECT_EQ(Vask(s).ModuleRecordSeconds, 60); }},
        {"record value", "Zd_VASK", {0, 2, 3}, Bytes({'Z', 0, 2, 3}), Bytes({'Z', 0x00, 0x00, 0x80, 0x3F}),
         "1", Cp("VASK ADR:5 data záznamu: 1\r\n"),
         [](FamilyStation& s) { EXPECT_EQ(s.archive().RecordValue, 1.0f); }},
    };
    return cases;
}

}  // namespace

// Each row gets a fresh station, so nothing carries from one row to the next. The request must be
// the body framed for address 5, and the result line is compared only where the row gives one.
TEST(DataModuleCommands, RequestsAndDecodedRepliesOverUdp) {
    for (const VaskCase& c : VaskCases()) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        Parameters(s, c.parameters);
        s.Answer(c.requestBody, c.answerBody);
        const Result r = s.Run(c.code);
        EXPECT_EQ(r.command, sim::EncodeFrame(5, 0, c.requestBody));
        EXPECT_EQ(r.answer, c.answer);
        if (!c.resultLine.isEmpty()) EXPECT_EQ(s.comm().LastResultLine, c.resultLine);
        if (c.check) c.check(s);
    }
}

// Where body is empty the station must send nothing, leave the answer empty and show " ERROR !"
// among the monitor's requests. Halves round to even: 2.5 goes out as 2, while 255.5 becomes 256,
// which does not fit a byte and is refused like 256 itself. The year 2000 goes out as 0.
TEST(DataModuleCommands, ParametersAndClockThatCannotBeSent) {
    struct Case {
        const char* name;
        QByteArray code;
        QList<double> parameters;
        QDateTime now;
        QByteArray body;  // empty: nothing may be sent
    } cases[] = {
        {"parameter above 255", "D_VASK", {256}, {}, {}},
        {"negative parameter", "X_VASK", {3, -1, 7, '1'}, {}, {}},
        {"halves go to even", "D_VASK", {2.5}, {}, Bytes({'D', 2})},
        {"halves go to even, up", "D_VASK", {255.5}, {}, {}},
        {"year 2000", "K_VASK", {}, QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)),
         Bytes({'K', 0, 0, 1, 1, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        // Only rows with a time set the clock; the others keep the station's own.
        if (c.now.isValid()) s.clock.Set(c.now);
        Parameters(s, c.parameters);
        const Result r = s.Build(c.code, "x");
        if (c.body.isEmpty()) {
            EXPECT_EQ(r.answer, "");
            EXPECT_TRUE(s.comm().monitor.Requests().contains(QStringLiteral(" ERROR !")));
        } else {
            EXPECT_EQ(r.command, sim::EncodeFrame(5, 0, c.body));
        }
    }
}

// A PC clock before 2000 cannot be set into the module. The operator is told, and the
// transaction ends there as if it had not been asked for: nothing goes to the module, to
// the panes or to the log, and Answer keeps what the caller had in it.
TEST(DataModuleCommands, ClockBefore2000IsNeitherSentNorLogged) {
    FamilyStation s;
    s.clock.Set(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)));
    s.Answer("K", "K");
    const Result r = s.Run("K_VASK", "kept");
    EXPECT_EQ(r.answer, "kept");
    ASSERT_EQ(s.temp.prompt.asked.size(), 1);
    EXPECT_TRUE(s.temp.prompt.asked.front().endsWith(
        QStringLiteral("Date in your PC is not correct, please set normal date.")));
    EXPECT_EQ(s.temp.prompt.told.at(0).icon, Prompt::Icon::Information);
    EXPECT_EQ(s.comm().monitor.Requests(), QString());
    EXPECT_EQ(s.comm().monitor.Answers(), QString());
    EXPECT_EQ(s.comm().monitor.LogHistory(), QStringList());
    EXPECT_TRUE(s.comm().LastResultLine.isEmpty());
    // Waits up to 100 for a request to reach the server, so a late one cannot slip past the
    // emptiness check below.
    s.server.waitForRequests(1, 100);
    EXPECT_TRUE(s.server.requests().isEmpty());

    // The next transaction is not held up by it.
    s.clock.Set(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    // On the same station, now with a valid clock, K goes out and its answer is the dump of the
    // answer frame for the station's address.
    EXPECT_EQ(s.Run("K_VASK", "kept").answer, Dump(AnswerFrame(FamilyStation::kAddress, "K")));
}

// What the station does not decode, and answers the station cannot hold, end as failures or in
// the state's "not read" marks; no value of an earlier record or module stays as if new.
TEST(DataModuleCommands, MalformedAnswers) {
    // Each case starts from sentinels, 77 and a clock day of 1, so any value a bad answer
    // overwrote would show. The count case sits just past the limit: 0x8000 is 32768. The
    // measuring time 0x2AAB is 10923 units of three seconds, which is 32769 s. Only the two whole
    // records that can never be stored, that measuring time and the NaN value, must set
    // RecordRefused; short or foreign answers leave it false.
    struct Case {
        const char* name;
        QByteArray code;
        QList<double> parameters;
        int address;
        QByteArray answerBody;
        QByteArray answer;
        bool recordRefused = false;  // a whole answer of a record that can never be stored
    } cases[] = {
        {"data of another channel", "D_VASK", {3}, 5, Bytes({'D', 4, 2, 0x10, 0x64, 0x10, 0x7B}), ""},
        {"short channel data", "D_VASK", {3}, 5, Bytes({'D', 3, 2, 0x10, 0x64}), ""},
        {"record time of LEN 7", "Zt_VASK", {0, 1, 0}, 5, Bytes({'Z', 5, 3, 0x14, 7, 9, 0}), ""},
        {"record measuring time above 32767 s", "Zt_VASK", {0, 1, 0}, 5,
         Bytes({'Z', 5, 3, 0x14, 7, 9, 0x2A, 0xAB}), "", true},
        {"record count of 32768", "Zp_VASK", {0, 0, 1}, 5, Bytes({'Z', 0x80, 0x00}), ""},
        {"record count from address 6", "Zp_VASK", {0, 0, 1}, 6, Bytes({'Z', 0, 3}), ""},
        {"record value not a number", "Zd_VASK", {0, 1, 3}, 5, Bytes({'Z', 0, 0, 0xC0, 0x7F}), "", true},
        {"short record value", "Zd_VASK", {0, 1, 3}, 5, Bytes({'Z', 0, 0, 0x80}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FamilyStation s;
        // A case at another address adds a second scripted device there and makes it s.device, so
        // the scripts below go to the device actually asked.
        if (c.address != 5)
            s.device = static_cast<sim::ScriptedDevice*>(
                s.line->addDevice(std::make_unique<sim::ScriptedDevice>(c.address)));
        Parameters(s, c.parameters);
        DataModuleReplies& vask = Vask(s);
        vask.ModuleClock = {1, 1, 1, 1, 1, 1};
        vask.ModuleRecordSeconds = 77;
        vask.ModuleRecordCounts.fill(77);
        s.archive().RecordValue = 77;
        // Both Z and D are scripted with the same body, so whichever of them the code sends gets
        // the bad answer.
        s.device->script("Z", {sim::SimAnswer::body(c.answerBody)});
        s.device->script("D", {sim::SimAnswer::body(c.answerBody)});
        const Result r = s.Run(c.code, {}, c.address);
        EXPECT_EQ(r.answer, c.answer);
        EXPECT_EQ(s.archive().RecordValue, 77.0f);
        EXPECT_EQ(vask.ModuleRecordSeconds, 77);
        EXPECT_EQ(vask.ModuleClock.Day, 1);
        EXPECT_EQ(vask.ModuleRecordCounts[5], 77);
        EXPECT_EQ(vask.RecordRefused, c.recordRefused);
    }

    // A state answer of another length marks the state as not read.
    FamilyStation s;
    Vask(s).ModuleState1 = "1111111111111111";
    Vask(s).ModuleState3 = "0000000000000000";
    s.Answer("S", Bytes({'S', 0, 0, 0, 0x80, 0x01, 0, 0, 0}));
    EXPECT_EQ(s.Run("S_VASK").answer, "");
    EXPECT_EQ(Vask(s).ModuleState1, "0000000000000000");
    EXPECT_EQ(Vask(s).ModuleState3, "2222222222222222");

    // A clock answer of another length is reported and changes nothing.
    FamilyStation t;
    t.Answer("T", Bytes({'T', 9, 7, 0x14}));
    EXPECT_EQ(t.Run("T_VASK").answer, "");
    EXPECT_EQ(t.comm().LastResultLine, Cp("VASK ADR:5 bez odpovědi na čas !\r\n"));
    // On a fresh station the clock day stays at its initial 0.
    EXPECT_EQ(Vask(t).ModuleClock.Day, 0);
}

// --- the record read-out over a pass ------------------------------------------------------

namespace {

// Module 2 with three records and two channel probes, 4 and 7 (their channel numbers stand
// for their slots).
struct ReadoutStation : FamilyStation {
    // Record r is dated day r of March at 10:r, except record 3, which falls in November. Each
    // record has 20·r measuring units, 10.5·r on channel 4 and 100·r on channel 7, so record 2
    // gives 21 on channel 4 and record 3 gives 300 on channel 7.
    ReadoutStation() {
        module = static_cast<sim::DataCollectionModule*>(
            line->addDevice(std::make_unique<sim::DataCollectionModule>(2)));
        for (int r = 1; r <= 3; ++r) {
            sim::DataCollectionModule::Record rec;
            rec.time = QDateTime(QDate(2026, r == 3 ? 11 : 3, r), QTime(10, r, 0));
            rec.units = quint16(20 * r);
            rec.values[4] = 10.5f * r;
            rec.values[7] = 100.0f * r;
            module->records.append(rec);
        }
    }
    // refuse: record numbers the taker cannot store; kept: what it says after the last.
    bool Read(int channel, QList<ModuleRecord>* into = nullptr, QList<int> refuse = {}, bool kept = true) {
        ModuleRecordReadout::Taker taker;
        taker.handOn = [into, refuse](const ModuleRecord& r) {
            if (refuse.contains(r.Number)) return false;
            if (into) into->append(r);
            return true;
        };
        taker.afterRecords = [kept] { return kept; };
        taker.reported = [this](const QString& text) { reports << text; };
        return readout().ReadChannel(*station, {QStringLiteral("127.0.0.2"), int(line->port()), 2, channel,
                                                channel, {4, 7}},
                                     taker);
    }
    // The read-out lives in the station's reply store, so what one Read records is still there for
    // the next Read and for ClearReadModules.
    ModuleRecordReadout& readout() { return replies<ModuleRecordReadout>(); }
    sim::DataCollectionModule* module = nullptr;
    QStringList reports;
};

}  // namespace

TEST(ModuleRecordReadout, ReadsEveryRecordThenClearsAfterThePass) {
    ReadoutStation s;
    QList<ModuleRecord> ch4, ch7;
    EXPECT_TRUE(s.Read(4, &ch4));
    EXPECT_TRUE(s.Read(7, &ch7));
    ASSERT_EQ(ch4.size(), 3);
    ASSERT_EQ(ch7.size(), 3);
    EXPECT_EQ(ch4[1].Value, 21.0f);
    EXPECT_EQ(ch7[2].Value, 300.0f);
    EXPECT_EQ(ch4[1].MeasuringSeconds, 120);
    EXPECT_EQ(ch4[0].Time, QDateTime(QDate(2026, 3, 1), QTime(10, 1, 0)));
    // The record carries no year: a month later than this one (March) is from last year.
    EXPECT_EQ(ch4[2].Time, QDateTime(QDate(2025, 11, 3), QTime(10, 3, 0)));
    EXPECT_EQ(s.module->clearRequests, 0);  // nothing is cleared while the pass runs
    // ClearReadModules returns how many modules it cleared: one here, since both probes read all
    // three records.
    EXPECT_EQ(s.readout().ClearReadModules(*s.station), 1);
    EXPECT_EQ(s.module->clearRequests, 1);
    EXPECT_TRUE(s.module->records.isEmpty());
    EXPECT_TRUE(s.reports.isEmpty());
}

// Each case spoils channel 7's read after channel 4 has read cleanly. The module must then keep
// all three records until a later pass in which both channels succeed.
TEST(ModuleRecordReadout, KeepsTheRecordsAfterAFailedReadout) {
    struct Case {
        const char* name;
        std::function<void(ReadoutStation&)> breakIt;
        bool kept = true;
        bool asked = true;  // channel 7 is asked at all
    } cases[] = {
        {"a record time lost", [](ReadoutStation& s) {
             s.line->addFault(2, "Z", sim::SimFault::silence().oneShot());
             s.line->addFault(2, "Z", sim::SimFault::silence().oneShot());
         }},
        {"a record value with a bad checksum", [](ReadoutStation& s) {
             s.module->records[1].values[7] = 5.0f;
             // Unlike the silences above, this fault is not one-shot; clearFaults below removes it
             // before the next pass.
             s.line->addFault(2, {}, sim::SimFault::badChecksum());
         }},
        {"records the archive could not keep at the end", {}, false},
        // Its status request got no answer, so it never came to the records.
        {"a channel probe of the module not asked", {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadoutStation s;
        // A short answer time-out keeps the unanswered requests quick.
        s.comm().AnswerTimeout = 100.0f;
        EXPECT_TRUE(s.Read(4));
        if (c.breakIt) c.breakIt(s);
        // Channel 7 must fail, either from the fault or because the taker says the records were
        // not kept after the last.
        if (c.asked) EXPECT_FALSE(s.Read(7, nullptr, {}, c.kept));
        // Faults are removed so the following pass can succeed.
        s.line->clearFaults();
        EXPECT_EQ(s.readout().ClearReadModules(*s.station), 0);
        EXPECT_EQ(s.module->clearRequests, 0);
        EXPECT_EQ(s.module->records.size(), 3);
        // The next pass reads them all again and only then clears them.
        EXPECT_TRUE(s.Read(4));
        EXPECT_TRUE(s.Read(7));
        EXPECT_EQ(s.readout().ClearReadModules(*s.station), 1);
        EXPECT_TRUE(s.module->records.isEmpty());
        EXPECT_TRUE(s.reports.isEmpty());
    }
}

// A record that can never be stored is skipped and reported once per channel, however often
// it is read; the records after it are read, and the module is cleared.
TEST(ModuleRecordReadout, SkipsAndReportsOnceARecordThatCanNeverBeStored) {
    // Record 2 is spoiled in the module, or refused by the taker. It must be skipped with one
    // report per channel while records 1 and 3 are handed on.
    struct Case {
        const char* name;
        std::function<void(sim::DataCollectionModule::Record&)> spoil;
        QList<int> refuse;  // by the taker
        const char* why;
    } cases[] = {
        {"a date no calendar has", [](auto& r) { r.impossibleDate = std::make_pair(30, 2); }, {},
         "neplatný čas záznamu 30.02. 10:02:00"},
        {"a month 13", [](auto& r) { r.impossibleDate = std::make_pair(1, 13); }, {},
         "neplatný čas záznamu 01.13. 10:02:00"},
        {"a measuring time the decoder refuses", [](auto& r) { r.units = 20000; }, {},
         "doba měření mimo rozsah"},
        {"a value that is not a number",
         [](auto& r) { r.values[4] = r.values[7] = std::numeric_limits<float>::quiet_NaN(); }, {},
         "neplatná hodnota"},
        {"a value the archive refuses", {}, {2}, "hodnotu 21 nelze uložit do archivu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadoutStation s;
        if (c.spoil) c.spoil(s.module->records[1]);
        const auto stored = s.module->records;
        // For the refused value the reason carries 21, which is record 2's value on channel 4
        // (10.5 × 2).
        const QString report = QStringLiteral("Modul VASK adr. 2 (127.0.0.2:%1), kanál 4: záznam č. 2 nelze uložit (%2), vynechán.")
                                   .arg(s.line->port())
                                   .arg(QString::fromUtf8(c.why));
        // Counts the log entries for one channel's records, so a second report of the same record
        // would raise the count.
        auto reportsOf = [&s](int channel) {
            return s.comm().monitor.LogHistory().filter(QStringLiteral("kanál %1: záznam").arg(channel)).size();
        };
        QList<ModuleRecord> got;
        EXPECT_TRUE(s.Read(4, &got, c.refuse));
        ASSERT_EQ(got.size(), 2);
        EXPECT_EQ(got[0].Number, 1);
        EXPECT_EQ(got[1].Number, 3);
        EXPECT_EQ(s.reports, QStringList{report});
        EXPECT_EQ(reportsOf(4), 1);
        // Channel 7 not asked in this pass: the module keeps its records, and the next pass
        // reads the bad one again without reporting it again on channel 4.
        EXPECT_EQ(s.readout().ClearReadModules(*s.station), 0);
        got.clear();
        EXPECT_TRUE(s.Read(4, &got, c.refuse));
        EXPECT_EQ(got.size(), 2);
        EXPECT_TRUE(s.Read(7, nullptr, c.refuse));
        EXPECT_EQ(reportsOf(4), 1);
        EXPECT_EQ(reportsOf(7), 1);
        // Three reads across the two channels, but only two reports: one per channel.
        EXPECT_EQ(s.reports.size(), 2);
        EXPECT_EQ(s.readout().ClearReadModules(*s.station), 1);
        EXPECT_TRUE(s.module->records.isEmpty());

        // Once cleared, the same record stored anew under the same number is a new one.
        s.module->records = stored.mid(0, 2);
        EXPECT_TRUE(s.Read(4, &got, c.refuse));
        // The restored record 2 is reported again on channel 4, because clearing ended what
        // counted as already reported.
        EXPECT_EQ(reportsOf(4), 2);
    }
}

// Records are appended during a pass twice. The first time it is between the two channels, so
// channel 7 reads a record channel 4 never saw. The second time it is after both channels have
// read, so the module holds a record no channel read. Both times the clear is refused and nothing
// is lost.
TEST(ModuleRecordReadout, ARecordStoredDuringThePassIsNotClearedUnread) {
    ReadoutStation s;
    EXPECT_TRUE(s.Read(4));
    s.module->records.append(s.module->records.front());
    // Channel 7 reads and hands on four records, but channel 4 saw only three.
    EXPECT_TRUE(s.Read(7));
    EXPECT_EQ(s.readout().ClearReadModules(*s.station), 0);
    EXPECT_EQ(s.module->records.size(), 4);

    EXPECT_TRUE(s.Read(4));
    EXPECT_TRUE(s.Read(7));
    s.module->records.append(s.module->records.front());  // after the last channel's count
    EXPECT_EQ(s.readout().ClearReadModules(*s.station), 0);
    EXPECT_EQ(s.module->records.size(), 5);
}

// With zero records both reads succeed, yet nothing is cleared and no clear request reaches the
// module.
TEST(ModuleRecordReadout, AnEmptyModuleIsNotCleared) {
    ReadoutStation s;
    s.module->records.clear();
    EXPECT_TRUE(s.Read(4));
    EXPECT_TRUE(s.Read(7));
    EXPECT_EQ(s.readout().ClearReadModules(*s.station), 0);
    EXPECT_EQ(s.module->clearRequests, 0);
}
