// The demonstration station as the run command ships it (examples/demo): its simulated probes
// are archived on the scale their bars show, and it talks to nobody but the machine it runs on.
#include "../archive/ArchiveTestSupport.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/ArchiveQuery.h"
#include "comm/NetScan.h"
#include "comm/StationAddressFile.h"
#include "common/Numbers.h"
#include "cycle/DataCycle.h"
#include "setup/ProbeConfigFile.h"
#include "shell/Station.h"
#include "support/TempStation.h"
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

const QString DemoFolder = QStringLiteral(ZOLT_TEST_DATA "/../../examples/demo");

void CopyDemoFile(const TempStation& ts, const QString& name) {
    ASSERT_TRUE(QFile::copy(DemoFolder + QLatin1Char('/') + name, ts.File(name))) << name.toStdString();
}

// Half a unit in the last digit a bar's text shows ("0.099": 0.0005, "1.6201E-06": 5E-11):
// the bar rounds what it shows, the archive keeps what was measured.
double HalfLastDigit(const QString& text) {
    const QString shown = text.trimmed().toUpper();
    const qsizetype e = shown.indexOf(QLatin1Char('E'));
    const QString mantissa = e < 0 ? shown : shown.left(e);
    const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(mantissa.size() - point - 1);
    const int exponent = e < 0 ? 0 : shown.mid(e + 1).toInt();
    return 0.5 * std::pow(10.0, exponent - decimals);
}

// The smallest and the largest number a probe's bar showed, and the most its texts rounded.
struct Shown {
    double least = 1e300, most = -1e300, rounding = 0;
    void Add(const QString& text) {
        const double value = numbers::ParseNumber(text);
        least = std::min(least, value);
        most = std::max(most, value);
        rounding = std::max(rounding, HalfLastDigit(text));
    }
};

// Each probe's archived values, as the archive query shows them, lie between the smallest
// and the largest value its bar showed in the cycles the records sum: a probe whose archive
// divides what its bar shows by a thousand or a million would show another number there.
TEST(DemonstrationProbes, TheArchiveShowsEachProbeOnTheScaleOfItsBar) {
    TempStation ts;
    Station& st = *ts.station;
    CopyDemoFile(ts, QStringLiteral("DIDU.CFG"));
    ASSERT_EQ(LoadSaveProbeConfig(st, probeconfig::Load), "");
    ASSERT_TRUE(QDir(ts.dir.path()).mkdir(QStringLiteral("DATABASE")));
    std::vector<int> active;
    for (int slot = 1; slot <= st.probes.ProbeCount; ++slot)
        if (st.probes[slot].Active) active.push_back(slot);
    ASSERT_GE(active.size(), 4u);

    // Cycles one data period apart until every probe's record period has passed once more.
    const QDateTime start(QDate(2026, 12, 12), QTime(10, 0, 0));
    ts.clock.Set(start);
    int longest = 0;
    for (int slot : active) longest = std::max(longest, int(st.probes[slot].NormalPeriod));
    const int cycles = int(longest / st.cycle.DataPeriod) + 2;
    std::map<int, Shown> shown;
    int first = 1;
    for (int i = 0; i < cycles; ++i) {
        st.cycle.CycleTime = ts.clock.Now();
        RunDataCycle(st, first);
        first = 0;
        for (int slot : active) shown[slot].Add(st.displays.BarGraph.Row(slot).ValueText);
        ts.clock.Advance(qint64(st.cycle.DataPeriod * 1000));
    }

    // The query's bounds count whole minutes: an hour either way holds every record.
    const ArchiveQueryOutcome outcome = RunArchiveQuery(st, {start.addSecs(-3600), ts.clock.Now().addSecs(3600), active});
    ASSERT_TRUE(outcome.Ran);
    for (std::size_t k = 0; k < active.size(); ++k) {
        const int slot = active[k];
        SCOPED_TRACE(QStringLiteral("probe %1 %2 [%3]")
                         .arg(slot)
                         .arg(st.probes[slot].Type, st.probes[slot].Unit)
                         .toStdString());
        const auto rows = archivetest::ReadRows(archivefiles::DbFile(ts.dir.path(), slot, 2026));
        ASSERT_FALSE(rows.empty());
        EXPECT_LT(shown[slot].least, shown[slot].most) << "the bar showed one value only";
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const double archived = st.archive.GraphPointAt(int(k), int(r)).Value;
            EXPECT_GE(archived, shown[slot].least - shown[slot].rounding) << "record " << r + 1;
            EXPECT_LE(archived, shown[slot].most + shown[slot].rounding) << "record " << r + 1;
        }
    }
}

// The station's own address is the loopback address, kept as shipped, and the network scan
// offers the loopback address alone: the scans' requests go to this machine only.
TEST(DemonstrationProbes, TheStationAndItsScansUseTheLoopbackAddressOnly) {
    TempStation ts;
    Station& st = *ts.station;
    CopyDemoFile(ts, QStringLiteral("IP_adresa_S.ini"));
    CopyDemoFile(ts, QStringLiteral("IPadresy.ini"));
    const QByteArray shipped = ts.ReadFile(QStringLiteral("IP_adresa_S.ini"));
    ASSERT_TRUE(stationaddress::LoadOrCreate(st));
    EXPECT_TRUE(QHostAddress(st.comm.LocalAddress).isLoopback()) << st.comm.LocalAddress.toStdString();
    EXPECT_EQ(ts.ReadFile(QStringLiteral("IP_adresa_S.ini")), shipped);
    // The file is what the station writes itself.
    ASSERT_TRUE(stationaddress::Save(st));
    EXPECT_EQ(ts.ReadFile(QStringLiteral("IP_adresa_S.ini")), shipped);

    const auto octets = LoadScanRanges(st);
    ASSERT_TRUE(octets.has_value());
    std::array<int, 4> from{}, to{};
    for (int i = 0; i < 4; ++i) {
        from[std::size_t(i)] = (*octets)[std::size_t(i)].toInt();
        to[std::size_t(i)] = (*octets)[std::size_t(i + 4)].toInt();
    }
    QStringList pinged;
    ForEachScanAddress(from, to, [&](const QString& address) {
        pinged << address;
        return true;
    });
    EXPECT_EQ(pinged, QStringList{QStringLiteral("127.0.0.1")});
}

}  // namespace
