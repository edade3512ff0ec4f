#include "../archive/ArchiveTestSupport.h"
#include "archive/ArchiveDbFiles.h"
#include "archive/DayCount.h"
#include "support/CurrentDataFile.h"
#include "support/E2eFiles.h"
#include "support/PatientWait.h"
#include "support/SimulatorProcess.h"
#include "support/StationProcess.h"
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

// The real station reading the records that data-collection modules keep, against the
// simulator: each record reaches the database of every channel probe of its module once,
// and the module is cleared once, only after all of them have it; a lost status answer or
// a record that can never be stored does not lose the others.
using namespace e2e;

// Apart from the other end-to-end files, which share one translation unit with this one.
namespace vaskrecords {
namespace {

constexpr int DataPeriod = 2;

// A record the module keeps, with its channels 1 and 2. The module's record time carries
// no year; today's records are this year's.
struct StoredRecord {
    QDateTime time;
    int units;
    float ch1, ch2;
    QByteArray date;  // as the module stores it; empty: the one of `time`
};

QList<StoredRecord> TodaysRecords() {
    const QDate today = QDate::currentDate();
    return {{QDateTime(today, QTime(0, 0, 5)), 20, 111, 2222, {}},
            {QDateTime(today, QTime(0, 0, 6)), 100, 333, 4444, {}},
            {QDateTime(today, QTime(0, 0, 7)), 101, 555, 6666, {}}};
}

// A module at `address` holding these records.
QByteArray ModuleWithRecords(int address, const QList<StoredRecord>& records) {
    QByteArray script = "device net " + QByteArray::number(address) + " vask\n";
    for (const StoredRecord& r : records) {
        const QByteArray date = r.date.isEmpty() ? r.time.toString("yyyy-MM-dd").toUtf8() : r.date;
        script += "modulerecord net " + QByteArray::number(address) + " " + date + " " +
                  r.time.toString("hh:mm:ss").toUtf8() + " " + QByteArray::number(r.units) +
                  " 1=" + QByteArray::number(r.ch1) + " 2=" + QByteArray::number(r.ch2) + "\n";
    }
    return script;
}

class ModuleRecordsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(station.isValid() && work.isValid()); }

    QString RequestLog() const { return work.filePath("requests.log"); }

    // Runs the station on these channel probes (slot: address, channel) against devices set
    // up by `script` until it has published `cycles` cycles, then ends it.
    void Run(const QByteArray& script, const QMap<int, std::pair<int, int>>& probes, int cycles) {
        WriteAll(work.filePath("devices.sim"),
                 "udp net 127.0.0.2 0\nrequestlog \"" + RequestLog().toUtf8() + "\"\n" + script);
        Simulator devices(work.filePath("devices.sim"));
        const int port = devices.WaitReady(QStringLiteral("net"));
        ASSERT_GT(port, 0) << devices.Output().toStdString();
        QMap<int, Row> rows;
        for (auto it = probes.cbegin(); it != probes.cend(); ++it) {
            rows[it.key()] = Row{.type = "VASK",
                                 .address = QByteArray::number(it->first),
                                 .rangeMax = "10000000",
                                 .alarm1 = "1000000",
                                 .alarm2 = "2000000",
                                 .alarm3 = "3000000",
                                 .name = "Kanal " + QByteArray::number(it->second),
                                 .configuration = "TRV3D  0" + QByteArray::number(it->second),
                                 .connection = "127.0.0.2:" + QByteArray::number(port),
                                 .normalPeriod = "3600",
                                 .alarmPeriod = "3600"};
        }
        WriteAll(station.filePath("DIDU.CFG"), ProbeConfig(rows, 500, DataPeriod));
        WriteAll(station.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");

        StationProcess zolt(station.path(), work.filePath("prompts.log"));
        QList<QDateTime> stamps;
        WaitPatiently(
            [&] {
                const auto p = ParsePublished(ReadAll(station.filePath("DIDU.AKT")));
                if (p && p->status.at(0) != '0' && (stamps.isEmpty() || stamps.last() != p->stamp))
                    stamps << p->stamp;
                return stamps.size() >= cycles || !zolt.Running();
            },
            90000, {}, 20);
        ASSERT_EQ(stamps.size(), cycles) << zolt.Errors().toStdString();
        EXPECT_EQ(zolt.Stop(), 0);
    }

    QStringList Received() const { return ReceivedRequests(RequestLog()); }

    // The module's records in the probe's databases: the rows stored while the data period
    // was 3 s, as (time, count, measuring time).
    QList<std::tuple<QDateTime, qint64, qint64>> ModuleRows(int slot) const {
        QList<std::tuple<QDateTime, qint64, qint64>> rows;
        const int year = QDate::currentDate().year();
        for (const archivetest::Row& r :
             archivetest::ReadRows(station.filePath(QStringLiteral("DATABASE/%1/").arg(year) +
                                                    archivefiles::DbFileName(slot, year))))
            if (r.tint == 3)
                rows << std::make_tuple(daycount::ToDateTime(r.time), r.count.value_or(-1),
                                        r.measuringTime.value_or(-1));
        return rows;
    }

    static QList<std::tuple<QDateTime, qint64, qint64>> Expected(const QList<StoredRecord>& records, int channel) {
        QList<std::tuple<QDateTime, qint64, qint64>> rows;
        for (const StoredRecord& r : records)
            rows << std::make_tuple(r.time, qint64(channel == 1 ? r.ch1 : r.ch2), qint64(3 * r.units));
        return rows;
    }

    QTemporaryDir station, work;
};

// The first status request of the module goes unanswered: the first channel probe reads
// nothing in that cycle, the second reads every record. The module keeps them until the
// next cycle, in which the first reads them too.
TEST_F(ModuleRecordsEndToEnd, StatusLostForOneChannelProbeLosesNoRecord) {
    const QList<StoredRecord> records = TodaysRecords();
    Run(ModuleWithRecords(2, records) + "fault net 2 S silence once\n", {{1, {2, 1}}, {2, {2, 2}}}, 4);
    if (HasFatalFailure()) return;
    EXPECT_EQ(ModuleRows(1), Expected(records, 1));
    EXPECT_EQ(ModuleRows(2), Expected(records, 2));

    const QStringList received = Received();
    const QStringList clears = received.filter(QRegularExpression(QStringLiteral("^2 \"R\" ")));
    ASSERT_EQ(clears.size(), 1) << received.join('\n').toStdString();
    // Cleared after the last value read of each channel ("Z", record, channel).
    const qsizetype clear = received.indexOf(clears[0]);
    for (const char* channel : {"01", "02"}) {
        const QRegularExpression value(QStringLiteral("^2 \"Z\" 5a(?!0000)[0-9a-f]{4}%1$").arg(QLatin1String(channel)));
        EXPECT_GT(clear, received.lastIndexOf(value)) << channel;
        // Channel 1 read its records in the second cycle only.
        EXPECT_EQ(received.filter(value).size(), channel == QByteArray("01") ? 3 : 6) << channel;
    }
}

// The second of three records has a date no calendar has: the first and the third are
// stored, and the module is cleared.
TEST_F(ModuleRecordsEndToEnd, RecordWithAnImpossibleDateDoesNotHoldTheModuleUp) {
    QList<StoredRecord> records = TodaysRecords();
    records[1].date = QByteArray::number(records[1].time.date().year()) + "-02-30";
    Run(ModuleWithRecords(3, records), {{1, {3, 1}}}, 3);
    if (HasFatalFailure()) return;
    EXPECT_EQ(ModuleRows(1), Expected({records[0], records[2]}, 1));
    const QStringList received = Received();
    const QStringList clears = received.filter(QRegularExpression(QStringLiteral("^3 \"R\" ")));
    ASSERT_EQ(clears.size(), 1) << received.join('\n').toStdString();
    // The bad record's value is not asked for; the third's is, before the clearing.
    const QStringList values = received.filter(QRegularExpression(QStringLiteral("^3 \"Z\" 5a(?!0000)[0-9a-f]{4}01$")));
    EXPECT_EQ(values, (QStringList{"3 \"Z\" 5a000101", "3 \"Z\" 5a000301"}));
    EXPECT_GT(received.indexOf(clears[0]), received.lastIndexOf(values.value(1)));
}

}  // namespace
}  // namespace vaskrecords
