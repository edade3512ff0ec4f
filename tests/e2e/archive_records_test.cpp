#include "../archive/ArchiveTestSupport.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/DayCount.h"
#include "support/AheadOfTheLoad.h"
#include "support/CurrentDataFile.h"
#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include "support/SimulatorProcess.h"
#include "support/StationProcess.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

// The real station polling a device of every family for a couple of dozen 2 s cycles while
// the readings cross limit 1 and fall back, then ended by SIGTERM: what each probe's yearly
// database holds, row by row, against what the station published cycle by cycle in
// DIDU.AKT; the shared copies; the data-collection module's stored records.
//
// The station runs on a fixed date (libfaketime), so that a module record "from a later
// month" exists whatever month the test runs in, and no midnight falls inside the run.
using namespace e2e;

namespace {

constexpr int DataPeriod = 2;
constexpr int NormalPeriod = 6;
constexpr int AlarmPeriod = 2;
constexpr int Year = 2027;
const char* const FakeStart = "@2027-03-05 14:00:00";

// Debian's libfaketime (package faketime) under the machine's multiarch folder.
QString FakeTimeLibrary() {
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString& arch : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = lib.filePath(arch + QStringLiteral("/faketime/libfaketime.so.1"));
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

// Device turns (one data request a cycle): readings are low in cycles 1-5, high in 6-9,
// low again from 10 on. The aerosol monitor's own alarm comes later (12-13), so that it
// does not begin in the cycle in which the stack-flow alarm closes its measurement.
constexpr int FirstHigh = 6, FirstLowAgain = 10;
constexpr int MonitorHigh = 12, MonitorLowAgain = 14;
constexpr int ModuleRecordCycle = 16;  // the module reports its three records
constexpr int Cycles = 22;             // the burst (6-17) and a normal record after it
constexpr int ChannelFailed = 21;      // the module flags channel 3 failed from here on
constexpr int ModuleAddress = 5;       // data-collection modules answer at 1..5
// The station rests between its cycles: three times what the cycles' periods give it.
constexpr int CyclesRestLimitMs = 3 * Cycles * DataPeriod * 1000;

struct Probe {
    int slot;
    Row row;
    QByteArray model;
    QByteArray dataCode;  // what the device takes once a cycle
    QByteArray low, high; // "key=value ..." set at the turns
    int firstHigh = FirstHigh, firstLowAgain = FirstLowAgain;
    // Published values carry five significant digits; a smoothed reading may round the
    // other way, by up to one per cycle summed.
    bool smoothed = false;
    // The station sums this many times the published value (1000: a one-input module's
    // count rate, stored in thousandths).
    double sumFactor = 1;
    bool moduleChannel = false;  // period records hold the sum / 1.09
};

struct Cycle {
    QDateTime stamp;
    QString status;
    QStringList values;
};

struct DbRow {
    qint64 id = 0;
    QDateTime time;
    qint64 count = 0;
    qint64 seconds = 0;
    double t = 0;
    qint64 h = 0;
    qint64 tint = 0;
    bool operator==(const DbRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DbRow& r) {
    return out << "{" << r.id << " " << r.time.toString(Qt::ISODate).toStdString() << " count " << r.count
               << " s " << r.seconds << " T " << r.t << " H " << r.h << " Tint " << r.tint << "}";
}

// A database's rows; nothing when there is no such file.
std::optional<QList<DbRow>> ReadRows(const QString& path) {
    if (!QFileInfo::exists(path)) return std::nullopt;
    QList<DbRow> rows;
    for (const archivetest::Row& r : archivetest::ReadRows(path))
        rows << DbRow{r.id, daycount::ToDateTime(r.time), r.count.value_or(-1), r.measuringTime.value_or(-1),
                      r.t.value_or(-1), r.h.value_or(-1), r.tint.value_or(-1)};
    return rows;
}

// Rows to the second: a cycle's time stamp as DIDU.AKT shows it.
QDateTime ToSecond(const QDateTime& t) { return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second())); }

qint64 RoundEven(double v) { return static_cast<qint64>(std::nearbyint(v)); }

struct Expected {
    QDateTime time;
    double count = 0;
    qint64 seconds = 0;
    double tolerance = 0;
};

// What a probe's turn in a cycle was stamped with and credited. A due second that comes while
// the cycle still waits for a device restamps the cycle and credits one more period to the
// probes served after it, so on a busy machine the probes of one cycle may differ, and the
// published stamp is the last due second's. A due second the timer missed is not credited.
struct Turn {
    QDateTime time;
    qint64 credit = DataPeriod;
};

// Every stamp and credit a probe's turn can have in each cycle, from the stamps published
// before and in it: the cycle began at one of the due seconds since the last published stamp,
// and each due second after that one may have come before the probe's turn.
QList<QList<Turn>> TurnOptions(const QList<Cycle>& cycles) {
    QList<QList<Turn>> options;
    for (int i = 0; i < cycles.size(); ++i) {
        const QDateTime published = ToSecond(cycles[i].stamp);
        if (i == 0) {
            options << QList<Turn>{{published}};
            continue;
        }
        QList<QDateTime> due;
        for (QDateTime t = ToSecond(cycles[i - 1].stamp).addSecs(1); t <= published; t = t.addSecs(1))
            if (t.time().msecsSinceStartOfDay() / 1000 % DataPeriod == 0) due << t;
        QList<Turn> turns;
        for (int j = 0; j < due.size(); ++j)
            for (int nested = 0; nested <= j; ++nested) turns << Turn{due[j], DataPeriod * (1 + nested)};
        options << turns;
    }
    return options;
}

// The state the record rules carry from one cycle to the next.
struct RuleState {
    double acc = 0, tolerance = 0;
    qint64 secs = 0, count = 0;
    int episode = 0;
    QString Key() const {
        return QStringLiteral("%1 %2 %3 %4 %5").arg(acc, 0, 'g', 17).arg(tolerance, 0, 'g', 17).arg(secs).arg(count).arg(episode);
    }
};

// What the record rules give for one probe from the cycles the station published: period
// records below limit 1 (NormalPeriod) and in alarm (AlarmPeriod) after a pre-alarm record
// stamped one period before the alarm's first cycle; for a burst-mode TRV4T the pre-alarm
// record 10 s early and twelve one-cycle records. `closeAt`: cycles at which the device's
// automation closes the accumulation with a record of its own.
struct RecordRules {
    bool burst = false;
    bool moduleChannel = false;
    double sumFactor = 1;
    bool smoothed = false;
    std::function<double(double)> raw;  // burst records: the answer's own number
    std::function<bool(int)> closeAt = [](int) { return false; };

    // Takes cycle i, its probe's turn stamped and credited as `turn`, into `st`; the records
    // it gives are appended to `out`.
    void Step(RuleState& st, const Cycle& c, const Turn& turn, int i, int slot, QList<Expected>& out) const {
        double& acc = st.acc;
        double& tolerance = st.tolerance;
        qint64& secs = st.secs;
        qint64& count = st.count;
        int& episode = st.episode;
        auto record = [&](const QDateTime& t, double value, qint64 s) {
            out << Expected{t, value, s, tolerance};
        };
        auto clear = [&] { acc = 0, secs = 0, count = 0, tolerance = 0; };
        const QDateTime& stamp = turn.time;
        const QChar status = c.status.at(slot - 1);
        const double value = c.values[slot - 1].toDouble();
        const bool alarm = status == '1' || status == '2' || status == '3';
        secs += turn.credit;
        acc += RoundEven(value * sumFactor);
        ++count;
        if (smoothed) tolerance += 1 + 1e-4 * std::abs(value * sumFactor);
        if (alarm && episode == 0) episode = 1;
        if (!alarm && episode == 255) episode = 0;
        if (closeAt(i)) {
            record(stamp, acc, secs);
            clear();
            episode = 0;
        }
        const double periodSum = moduleChannel ? double(RoundEven(acc / 1.09)) : acc;
        if (!burst) {
            if (!alarm && secs >= NormalPeriod) {
                record(stamp, periodSum, secs);
                clear();
                episode = 0;
            } else if (alarm && episode == 1) {
                const double pre = acc - value * sumFactor;
                if (pre > 0 && secs - DataPeriod > 0) {
                    const double keepTolerance = tolerance;
                    record(stamp.addSecs(-DataPeriod), RoundEven(pre), secs - DataPeriod);
                    acc = RoundEven(value * sumFactor), secs = DataPeriod, count = 1;
                    tolerance = smoothed ? keepTolerance : 0;
                    episode = 2;
                }
            } else if (alarm && episode > 1 && secs >= AlarmPeriod) {
                record(stamp, periodSum, secs);
                clear();
                episode = std::min(episode + 1, 255);
            }
            return;
        }
        if (alarm && episode == 1) {
            const qint64 pre = std::max<qint64>(DataPeriod * count - DataPeriod, DataPeriod);
            record(stamp.addSecs(-10), RoundEven(acc - value), pre);
            record(stamp, RoundEven(value), DataPeriod);
            episode = 2;
        } else if (episode >= 2 && episode <= 12) {
            record(stamp, raw(value), DataPeriod);
            clear();
            ++episode;
            if (episode == 13) episode = alarm ? 255 : 0;
        } else if (alarm && episode == 255 && secs >= AlarmPeriod) {
            record(stamp, acc, DataPeriod * count);
            clear();
        } else if (!alarm && episode == 0 && secs >= NormalPeriod) {
            record(stamp, acc, DataPeriod * count);
            clear();
        }
    }

    QList<Expected> operator()(const QList<Cycle>& cycles, const QList<Turn>& turns, int slot) const {
        RuleState st;
        QList<Expected> out;
        for (int i = 0; i < cycles.size(); ++i) Step(st, cycles[i], turns[i], i, slot, out);
        return out;
    }
};

bool Matches(const DbRow& row, const Expected& expected) {
    return ToSecond(row.time) == expected.time && row.seconds == expected.seconds &&
           std::abs(double(row.count) - expected.count) <= expected.tolerance + 0.5;
}

// Whether a probe's stored rows are the expected ones, row by row.
bool Matches(const QList<DbRow>& rows, const QList<Expected>& expected) {
    if (rows.size() != expected.size()) return false;
    for (int k = 0; k < rows.size(); ++k)
        if (!Matches(rows[k], expected[k])) return false;
    return true;
}

// The rows the record rules give for one probe under the stamps and credits its turns can
// have: a choice that gives the stored rows, else the choice of a machine on which no due
// second came late or inside a cycle, for the failure to show. The choices are searched cycle
// by cycle, a branch given up at its first record that is not the stored one, and a state
// met again at the same cycle not searched again: a busy machine that delayed many due
// seconds gives many choices in every cycle.
QList<Expected> ExpectedRows(const RecordRules& rules, const QList<Cycle>& cycles, int slot,
                             const QList<DbRow>& stored) {
    const QList<QList<Turn>> options = TurnOptions(cycles);
    QSet<QString> searched;
    std::function<std::optional<QList<Expected>>(int, const RuleState&, const QList<Expected>&)> search =
        [&](int i, const RuleState& st, const QList<Expected>& out) -> std::optional<QList<Expected>> {
        if (i == cycles.size()) return Matches(stored, out) ? std::optional(out) : std::nullopt;
        const QString key = QString::number(i) + u' ' + QString::number(out.size()) + u' ' + st.Key();
        if (searched.contains(key)) return std::nullopt;
        searched.insert(key);
        for (const Turn& turn : options[i]) {
            RuleState next = st;
            QList<Expected> more = out;
            rules.Step(next, cycles[i], turn, i, slot, more);
            bool sameSoFar = more.size() <= stored.size();
            for (qsizetype k = out.size(); sameSoFar && k < more.size(); ++k) sameSoFar = Matches(stored[k], more[k]);
            if (!sameSoFar) continue;
            if (auto found = search(i + 1, next, more)) return found;
        }
        return std::nullopt;
    };
    if (auto found = search(0, RuleState{}, {})) return *found;
    QList<Turn> turns;
    for (int i = 0; i < options.size(); ++i) {
        const QDateTime published = ToSecond(cycles[i].stamp);
        Turn chosen = options[i].first();
        for (const Turn& t : options[i])
            if (t.time == published && t.credit == DataPeriod) chosen = t;
        turns << chosen;
    }
    return rules(cycles, turns, slot);
}

QByteArray Turns(const Probe& p) {
    if (p.low.isEmpty()) return {};
    const QByteArray a = QByteArray::number(p.row.address.toInt());
    const QByteArray on = "turn net " + a + " \"" + p.dataCode + "\" ";
    QByteArray script = "set net " + a + " " + p.low + "\n";
    script += on + QByteArray::number(p.firstHigh) + " set net " + a + " " + p.high + "\n";
    script += on + QByteArray::number(p.firstLowAgain) + " set net " + a + " " + p.low + "\n";
    return script;
}

// The module's stored records: one from June (a later month than the station's March, so
// last year's), two from this month; measuring time in 3 s units, channels 1 and 2.
struct ModuleRecord {
    QDateTime time;
    int units;
    float ch1, ch2;
};
const QList<ModuleRecord> ModuleRecords = {
    {QDateTime(QDate(Year - 1, 6, 30), QTime(23, 59, 57)), 20, 111, 2222},
    {QDateTime(QDate(Year, 3, 5), QTime(13, 50, 3)), 100, 333, 4444},
    {QDateTime(QDate(Year, 3, 5), QTime(13, 55, 9)), 101, 555, 6666},
};

class StationRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(FakeTimeLibrary().isEmpty()) << "libfaketime missing: run scripts/setup";
        ASSERT_TRUE(station.isValid() && share.isValid() && work.isValid());
        ASSERT_TRUE(QDir(share.path()).mkpath("DATABASE"));
    }

    QString RequestLog() const { return work.filePath("requests.log"); }

    QStringList Received() const { return ReceivedRequests(RequestLog()); }

    QTemporaryDir station, share, work;
};

QList<Probe> Probes() {
    const QByteArray hiA = "1000", gelmaA = "4000";
    QList<Probe> probes = {
        {1, Row{.type = "TRV3D", .name = "Gama"}, "trv3d", "D", "doserate=50", "doserate=150"},
        {2, Row{.type = "TRV4T", .unit = "imp/s", .name = "GM bren"}, "trv4t", "N",
         "count=500 measuringtime=10", "count=1500 measuringtime=10"},
        {3, Row{.type = "ZI16", .alarm1 = "10000", .alarm2 = "100000", .alarm3 = "200000", .name = "Modul ZI16"},
         "zi16", "N", "count=5000 measuringtime=5",
         "count=15000 measuringtime=5", FirstHigh, FirstLowAgain, true},
        {4, Row{.type = "OV_1", .unit = "A", .name = "Proud"}, "ov1", "D", "mantissa=50 exponent=0",
         "mantissa=150 exponent=0"},
        {5, Row{.type = "DAX2", .name = "Dax"}, "dax2", "D", "counter1=50", "counter1=150"},
        {6, Row{.type = "KOB2_A", .unit = "Bq/m3", .name = "Kob aktivita"}, "kob2", "D", "activity=50",
         "activity=150"},
        {7, Row{.type = "QN_ELB8", .unit = "imp/s", .name = "Vstup 1", .configuration = "K01"}, "elb8", "D",
         "reading1=100", "reading1=300"},
        {8, Row{.type = "KORVIN", .unit = "Bq/m3", .name = "Radon"}, "korvin", "N",
         "activity=50 temperature=21 humidity=45", "activity=150 temperature=23 humidity=47"},
        {9, Row{.type = "GELMA", .unit = "m3/h", .alarm1 = gelmaA, .alarm2 = "90000", .alarm3 = "99000",
                .name = "Komin"},
         "gelma", "?IP", "pressure=100", "pressure=400"},
        // The monitor's beta activity stays as it is (its measuring time stands still); its
        // temperature channel crosses the limit.
        {10, Row{.type = "BLY_02", .unit = "Bq/m3", .name = "BETA_A aerosol"}, "bly02", "n", "", ""},
        {11, Row{.type = "TEZA_10", .unit = "m3/h", .name = "Odber"}, "teza10", "GS", "flow=500", "flow=1500"},
        {12, Row{.type = "QN_ELB1", .unit = "imp/s", .name = "Jednovstup", .configuration = "GMCPS"}, "elb1", "D1",
         "reading1=100", "reading1=300", FirstHigh, FirstLowAgain, true, 1000},
        {13, Row{.type = "QN_ELB2", .name = "Dvouvstup", .configuration = "TRV3D          01"}, "elb2", "D1",
         "reading1=50", "reading1=150"},
    };
    probes << Probe{17, Row{.type = "BLY_02", .unit = "C", .alarm1 = "30", .name = "TEPLOTA aerosol"}, "bly02", "n",
                    "temperature=225", "temperature=450", MonitorHigh, MonitorLowAgain};
    // Three channels of one data-collection module, of three sensor kinds; the module's
    // channel values change at its status requests (three a cycle, one per channel probe).
    Probe vask{14, Row{.type = "VASK", .name = "VASK gama", .configuration = "TRV3D  01"}, "vask", "S",
               "value1=50 value2=100 value3=50", "value1=150 value2=300 value3=150",
               3 * (FirstHigh - 1) + 1, 3 * (FirstLowAgain - 1) + 1};
    vask.moduleChannel = true;
    probes << vask;
    Probe gmcps = vask;
    gmcps.slot = 15;
    gmcps.row.name = "VASK GM";
    gmcps.row.configuration = "GMCPS  02";
    gmcps.smoothed = true;
    probes << gmcps;
    Probe dax = vask;
    dax.slot = 16;
    dax.row.name = "VASK DAX";
    dax.row.configuration = "DAX2_  03";
    probes << dax;
    for (Probe& p : probes) {
        if (p.slot == 15)  // the module's count rate is stored in thousandths
            p.row.alarm1 = "100000", p.row.alarm2 = "1000000", p.row.alarm3 = "2000000";
        if (p.row.alarm1 == "100") p.row.alarm2 = hiA, p.row.alarm3 = "2000";
        p.row.rangeMax = "10000000";
        p.row.address = QByteArray::number(p.model == "vask" ? ModuleAddress : p.model == "bly02" ? 20 : 10 + p.slot);
        p.row.normalPeriod = QByteArray::number(NormalPeriod);
        p.row.alarmPeriod = QByteArray::number(AlarmPeriod);
    }
    return probes;
}

}  // namespace

TEST_F(StationRun, EveryFamilyRecordsAtItsPeriodsThroughAnAlarm) {
    const QList<Probe> probes = Probes();
    QByteArray sim = "udp net 127.0.0.2 0\nrequestlog \"" + RequestLog().toUtf8() + "\"\n";
    QSet<QByteArray> made;
    for (const Probe& p : probes) {
        if (!made.contains(p.row.address)) sim += "device net " + p.row.address + " " + p.model + "\n";
        made.insert(p.row.address);
    }
    for (const Probe& p : probes)
        if (p.slot != 15 && p.slot != 16 && p.slot != 17) sim += Turns(p);
    sim += "turn net 20 n " + QByteArray::number(MonitorHigh) + " set net 20 temperature=450\n";
    sim += "turn net 20 n " + QByteArray::number(MonitorLowAgain) + " set net 20 temperature=225\n";
    // The sampler reports "sampling" once started, and idle once stopped.
    sim += "turn net 21 MR 1 set net 21 state=1\nturn net 21 MS 1 set net 21 state=5\n";
    // The monitor stops measuring by itself during the flow alarm: it is restarted.
    sim += "turn net 20 n 8 set net 20 measuring=0\n";
    // Channel 3 of the module fails near the end.
    sim += "turn net " + QByteArray::number(ModuleAddress) + " S " + QByteArray::number(3 * (ChannelFailed - 1) + 1) +
           " set net " + QByteArray::number(ModuleAddress) + " failed=0x0004\n";
    // The module reports its records in one cycle; they are cleared at its end.
    for (const ModuleRecord& r : ModuleRecords)
        sim += "turn net " + QByteArray::number(ModuleAddress) + " S " + QByteArray::number(3 * (ModuleRecordCycle - 1) + 1) + " modulerecord net " + QByteArray::number(ModuleAddress) + " " +
               r.time.toString("yyyy-MM-dd hh:mm:ss").toUtf8() + " " + QByteArray::number(r.units) +
               " 1=" + QByteArray::number(r.ch1) + " 2=" + QByteArray::number(r.ch2) + "\n";
    WriteAll(work.filePath("devices.sim"), sim);
    Simulator devices(work.filePath("devices.sim"));
    const int port = devices.WaitReady(QStringLiteral("net"));
    ASSERT_GT(port, 0) << devices.Output().toStdString();

    QMap<int, Row> rows;
    for (Probe p : probes) {
        p.row.connection = "127.0.0.2:" + QByteArray::number(port);
        rows[p.slot] = p.row;
    }
    WriteAll(station.filePath("DIDU.CFG"), ProbeConfig(rows, 500, DataPeriod));
    WriteAll(station.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");
    WriteAll(station.filePath("CESTY.CFG"), share.path().toUtf8() + "\r\n1\r\n");
    WriteAll(station.filePath("ZOLT_PC.CFG"),
             "[Casove zobrazeni archivu Od.. Do..]\r\n0\r\n0\r\n[Nastaveni modu BREN]\r\nTrue\r\n"
             "[Nacteni mapy a poloh z NET]\r\nFalse\r\n");
    WriteAll(station.filePath("KOMIN.CFG"),
             "[aX]\r\n0\r\n[bX]\r\n100\r\n[cX]\r\n10\r\n[dX]\r\n1\r\n[a_ROURA]\r\n50\r\n[b_ROURA]\r\n40\r\n");

    StationProcess zolt(station.path(), work.filePath("prompts.log"),
                        {{"LD_PRELOAD", FakeTimeLibrary()},
                         {"FAKETIME", FakeStart},
                         {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}});
    QList<Cycle> cycles;
    {
        // DIDU.AKT is overwritten every cycle: a look that a busy machine held back past the next
        // cycle would lose one. The cycles are waited for as long as the station works, however
        // slowly a busy machine lets it: the limit counts only the time it rested.
        const AheadOfTheLoad ahead;
        WaitPatiently(
            [&] {
                const auto p = ParsePublished(ReadAll(station.filePath("DIDU.AKT")));
                // A line before the first cycle has measured nothing yet.
                const bool measured = p && p->status.at(0) != '0';
                if (measured && (cycles.isEmpty() || cycles.last().stamp != p->stamp))
                    cycles << Cycle{p->stamp, p->status, p->values};
                return cycles.size() >= Cycles || !zolt.Running();
            },
            CyclesRestLimitMs, {}, 5);
    }
    ASSERT_EQ(cycles.size(), Cycles) << zolt.Errors().toStdString();
    EXPECT_EQ(zolt.Stop(), 0);
    EXPECT_TRUE(ReadAll(station.filePath("DIDU.AKT")).endsWith("\r\nOFF\r\n"));

    // Cycles come at whole multiples of the period; a tick the loaded machine delayed past
    // its second skips a cycle (and its seconds), and one that came while a cycle waited
    // restamps it: the record rules below follow both (TurnOptions).
    for (int i = 1; i < cycles.size(); ++i) EXPECT_GT(cycles[i].stamp, cycles[i - 1].stamp);
    std::string series;
    for (const Cycle& c : cycles) {
        series += c.stamp.toString("hh:mm:ss").toStdString() + " " + c.status.left(17).toStdString();
        for (int s = 0; s < 17; ++s) series += " " + c.values[s].toStdString();
        series += "\n";
    }

    for (const Probe& p : probes) {
        SCOPED_TRACE(p.row.type.toStdString() + " in slot " + std::to_string(p.slot));
        // Each family crosses limit 1 and comes back.
        QString statuses;
        for (const Cycle& c : cycles) statuses += c.status.at(p.slot - 1);
        if (!p.low.isEmpty())
            EXPECT_TRUE(statuses.contains('1') && statuses.lastIndexOf('M') > statuses.indexOf('1'))
                << statuses.toStdString() << "\n" << series;
        // Module channels publish their own readings and codes, cycle by cycle.
        if (p.slot == 13 || p.slot == 14 || p.slot == 16) {
            for (int k = 1; k <= Cycles; ++k) {
                const bool high = k >= FirstHigh && k < FirstLowAgain;
                const QChar code = p.slot == 16 && k >= ChannelFailed ? 'P' : high ? '1' : 'M';
                EXPECT_EQ(cycles[k - 1].values[p.slot - 1], high ? "1.5000E+02" : "5.0000E+01") << "cycle " << k;
                EXPECT_EQ(cycles[k - 1].status.at(p.slot - 1), code) << "cycle " << k;
            }
        }

        const QString file = archivefiles::DbFileName(p.slot, Year);
        const auto stored = ReadRows(station.filePath("DATABASE/2027/" + file));
        ASSERT_TRUE(stored) << file.toStdString();
        const QString sharedFile = share.filePath("DATABASE/2027/" + file);
        const auto shared = ReadRows(sharedFile);
        ASSERT_TRUE(shared) << "shared " << file.toStdString();
        EXPECT_EQ(archivetest::IntegrityOf(sharedFile), "ok");
        EXPECT_EQ(*shared, *stored);

        RecordRules rules;
        rules.burst = p.row.type == "TRV4T";
        rules.raw = [](double value) { return double(RoundEven(value * 10)); };
        rules.moduleChannel = p.moduleChannel;
        rules.sumFactor = p.sumFactor;
        rules.smoothed = p.smoothed;
        if (p.row.type == "BLY_02") {
            // The stack-flow alarm's first cycle closes the monitor's measurement.
            rules.closeAt = [&cycles](int i) {
                return i > 0 && cycles[i].status.at(8) == '1' && cycles[i - 1].status.at(8) != '1';
            };
        }
        // The station's rows of its cycles up to the last one seen; the module's own
        // records (Tint 3) and the sampler's volume record are checked apart.
        QList<DbRow> period, module, volume;
        for (const DbRow& r : *stored) {
            if (r.tint == 3)
                module << r;
            else if (p.row.type == "TEZA_10" && r.seconds == 300)
                volume << r;
            else if (ToSecond(r.time) <= cycles.last().stamp)
                period << r;
        }
        // The failed channel's last cycles are looked at apart.
        const QList<Cycle> judged = p.slot == 16 ? cycles.mid(0, ChannelFailed - 1) : cycles;
        if (p.slot == 16) {
            while (!period.isEmpty() && ToSecond(period.last().time) > judged.last().stamp) period.removeLast();
        }
        const QList<Expected> expected = ExpectedRows(rules, judged, p.slot, period);
        std::string listing;
        for (const DbRow& r : *stored) listing += "  " + (std::ostringstream() << r).str() + "\n";
        ASSERT_EQ(period.size(), expected.size()) << listing << series;
        for (int k = 0; k < expected.size(); ++k) {
            SCOPED_TRACE("row " + std::to_string(k + 1));
            EXPECT_EQ(ToSecond(period[k].time), expected[k].time) << listing << series;
            EXPECT_NEAR(period[k].count, expected[k].count, expected[k].tolerance + 0.5) << listing;
            EXPECT_EQ(period[k].seconds, expected[k].seconds) << listing;
            EXPECT_EQ(period[k].tint, DataPeriod);
        }
        // Temperature and humidity: the radon probe's own, the monitor's; nothing elsewhere.
        for (const DbRow& r : period) {
            if (p.row.type == "KORVIN") {
                EXPECT_TRUE((r.t == 21 && r.h == 45) || (r.t == 23 && r.h == 47)) << r;
            } else if (p.row.type == "BLY_02") {
                EXPECT_TRUE(r.t == 22 || r.t == 45) << r;
            } else {
                EXPECT_EQ(r.t, 0) << r;
                EXPECT_EQ(r.h, 0) << r;
            }
        }
        if (p.row.type == "TEZA_10") {
            // Stopped with the volume it sampled once the flow alarm had passed.
            ASSERT_EQ(volume.size(), 1) << listing;
            EXPECT_EQ(volume[0].count, 1);  // 1000 litres
        }
        if (p.model == "vask") {
            const int channel = p.row.configuration.right(2).toInt();
            // This year's records in this year's database, June's in last year's.
            QList<DbRow> all = module;
            const auto lastYear = ReadRows(station.filePath(QStringLiteral("DATABASE/%1/").arg(Year - 1) +
                                                            archivefiles::DbFileName(p.slot, Year - 1)));
            ASSERT_TRUE(lastYear) << "last year's database";
            all = *lastYear + all;
            ASSERT_EQ(all.size(), ModuleRecords.size()) << listing;
            for (int k = 0; k < ModuleRecords.size(); ++k) {
                const ModuleRecord& m = ModuleRecords[k];
                EXPECT_EQ(all[k].time, m.time);
                EXPECT_EQ(all[k].seconds, 3 * m.units);
                EXPECT_EQ(all[k].count, channel == 1 ? qint64(m.ch1) : channel == 2 ? qint64(m.ch2) : 0);
                EXPECT_EQ(all[k].tint, 3);
            }
        }
    }

    // What the devices were sent, in order: all of it written once the simulator has ended.
    devices.Finish();
    const QStringList received = Received();
    // The module was cleared once, after its records had been read for every channel
    // probe: a time and a value request per record and channel ("Z", record number, 0 or
    // the channel; the count request asks record 0).
    static const QRegularExpression recordRead(QStringLiteral("^5 \"Z\" 5a(?!0000)[0-9a-f]{4}"));
    const QStringList reads = received.filter(recordRead);
    EXPECT_EQ(reads.size(), 3 * 2 * ModuleRecords.size()) << reads.join('\n').toStdString();
    const QStringList clears = received.filter(QRegularExpression(QStringLiteral("^5 \"R\" ")));
    ASSERT_EQ(clears.size(), 1);
    EXPECT_GT(received.indexOf(clears[0]), received.lastIndexOf(reads.value(reads.size() - 1)));
    // The sampler: started when the flow alarm began, stopped after it.
    const auto started = received.indexOf(QRegularExpression(QStringLiteral("21 \"MR\" .*")));
    const auto stopped = received.indexOf(QRegularExpression(QStringLiteral("21 \"MS\" .*")));
    EXPECT_GE(started, 0);
    EXPECT_GT(stopped, started);
    EXPECT_EQ(received.filter(QRegularExpression(QStringLiteral("^21 \"M[RS]\" "))).size(), 2);
    // The aerosol monitor: stopped and restarted at the alarm's flow when the flow alarm
    // began and again when it stopped measuring by itself; its flow set back afterwards.
    QStringList monitor;
    for (const QString& r : received.filter(QRegularExpression(QStringLiteral("^20 "))))
        if (r.section(' ', 1, 1) != "\"n\"") monitor << r.section(' ', 1, 1).remove('"');
    EXPECT_EQ(monitor, (QStringList{"x", "sp", "d", "M", "x", "sp", "d", "M", "d"}));
}
