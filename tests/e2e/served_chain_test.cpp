#include "../archive/ArchiveTestSupport.h"
#include "archive/ArchiveDbFiles.h"
#include "support/E2eFiles.h"
#include "support/SimulatorProcess.h"
#include "support/PatientWait.h"
#include "support/StationProcess.h"
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

// Three stations in a chain, each measuring every second: A polls a simulated TRV3D (150 nSv/h,
// above its limit 1) and publishes into its share; B serves that probe through its file link and
// publishes into its own share; C serves B's slot, recording every turn. Once A stops, B passes
// its value on for no longer than A's stale limit (three of A's periods, counted from A's last
// file), so C never records it past that; neither does a B that starts, or starts again, while A
// is stopped. Named rather than anonymous: the e2e files are built as one unit.
namespace servedchain {

using namespace e2e;

constexpr int ServerSlotA = 3;  // A's own probe
constexpr int SlotB = 2;        // B's probe served by A
constexpr int SlotC = 1;        // C's probe served by B
constexpr qint64 StaleLimitMs = 3 * 1000;  // three of A's one-second periods
// B counts A's file's age in whole seconds, and takes a cycle's time a moment before it reads:
// a stamp of B's up to two seconds past A's limit was still taken inside it.
constexpr qint64 CountedInWholeSecondsMs = 2000;
// Cycles enough for a served value to outlive the limit the way a silent device's does (six
// more turns) and more.
constexpr qint64 WatchedMs = 12 * 1000;

// A station's published current data, as read from its file.
struct Shown {
    QDateTime stamp;   // invalid when the file holds no current-data line
    QString slot;      // the slot's status and value, "1 1.5000E+02"
};

Shown ReadShown(const QString& file, int slot) {
    const QByteArray bytes = ReadAll(file);
    const QString line = QString::fromLatin1(bytes.left(bytes.indexOf("\r\n")));
    if (line.size() < 19 + 64 + 64 * 11) return {};
    return {QDateTime::fromString(line.left(19), QStringLiteral("dd.MM.yyyy HH:mm:ss")),
            line.at(18 + slot) + QLatin1Char(' ') + line.mid(84 + 11 * (slot - 1), 10)};
}

bool IsAsValue(const Shown& p) { return p.slot.endsWith(QLatin1String("1.5000E+02")); }

int FreeHighPort() {
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0)) return 0;
    return probe.localPort();
}

// Runs `look` at every poll until `done` holds; gives up only once the stations rested three
// minutes in all (one that hangs): they are waited for by what they write, never for a real time.
bool Watch(const std::function<void()>& look, const std::function<bool()>& done) {
    return WaitPatiently([&] {
        look();
        return done();
    }, 180000, {}, 50);
}

QDateTime FileTime(const QString& path) { return QFileInfo(path).lastModified(); }

// The three stations' folders and files, and the device A measures.
class ServedChain : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QTemporaryDir* dir : {&a, &b, &c, &shareA, &shareB, &work}) ASSERT_TRUE(dir->isValid());
        const QString script = work.filePath(QStringLiteral("devices.sim"));
        WriteAll(script, "udp net 127.0.0.2 0\ndevice net 6 trv3d\nset net 6 doserate=150\n");
        devices = std::make_unique<Simulator>(script);
        const int devicePort = devices->WaitReady(QStringLiteral("net"));
        ASSERT_GT(devicePort, 32767) << devices->Output().toStdString();
        const int ownPort = FreeHighPort();
        ASSERT_GT(ownPort, 32767);

        QMap<int, Row> rowsA;
        rowsA[ServerSlotA] = Row{.type = "TRV3D", .address = "6", .name = "Areal",
                                 .connection = "127.0.0.2:" + QByteArray::number(devicePort)};
        WriteAll(a.filePath("DIDU.CFG"), ProbeConfig(rowsA, 300, 1));
        // Each share holds its station's configuration, as "NET" leaves it: its readers learn
        // the station's period there.
        WriteAll(shareA.filePath("didu.cfg"), ReadAll(a.filePath("DIDU.CFG")));
        WriteAll(a.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n" + QByteArray::number(ownPort) + "\r\n");
        WriteAll(a.filePath("CESTY.CFG"), QFile::encodeName(shareA.path()) + "\r\n 1 \r\n");

        WriteAll(b.filePath("DIDU.CFG"), ServedConfig(SlotB, shareA.path(), ServerSlotA));
        WriteAll(shareB.filePath("didu.cfg"), ReadAll(b.filePath("DIDU.CFG")));
        WriteAll(b.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");
        WriteAll(b.filePath("CESTY.CFG"), QFile::encodeName(shareB.path()) + "\r\n 1 \r\n");

        WriteAll(c.filePath("DIDU.CFG"), ServedConfig(SlotC, shareB.path(), SlotB));
        WriteAll(c.filePath("IP_adresa_S.ini"), "127.0.0.1\r\n0\r\n");
    }

    // A station whose slot `slot` serves slot `servedSlot` of the station publishing into
    // `folder`, recorded every turn; its own limits lie far above the value.
    static QByteArray ServedConfig(int slot, const QString& folder, int servedSlot) {
        QMap<int, Row> rows;
        rows[slot] = Row{.type = "TRV3D", .address = "6", .alarm1 = "1000", .alarm2 = "2000", .alarm3 = "3000",
                         .name = "Ze servru", .configuration = "TRV3D - FILE:K0" + QByteArray::number(servedSlot),
                         .connection = "FILE:" + QFile::encodeName(folder), .normalPeriod = "1"};
        return ProbeConfig(rows, 300, 1);
    }

    std::unique_ptr<StationProcess> Start(const QTemporaryDir& folder, const char* name) {
        auto station = std::make_unique<StationProcess>(folder.path(), work.filePath(QString::fromLatin1(name) + ".log"));
        EXPECT_TRUE(station->WaitRunning()) << name << ": " << station->Errors().toStdString();
        return station;
    }

    QString AtA() const { return shareA.filePath(QStringLiteral("didu.akt")); }
    QString AtB() const { return shareB.filePath(QStringLiteral("didu.akt")); }
    QString AtC() const { return c.filePath(QStringLiteral("DIDU.AKT")); }

    // C's records of A's value dated (by B's stamps) past `until`.
    std::vector<QDateTime> RecordsOfAPast(const QDateTime& until) const {
        std::vector<QDateTime> past;
        for (const auto& row : archivetest::ReadRows(archivefiles::DbFile(c.path(), SlotC, QDate::currentDate().year()))) {
            const QDateTime time = daycount::ToDateTime(row.time);
            if (row.count == 150 && time > until) past.push_back(time);
        }
        return past;
    }

    // Watches B's share and C's current data until C has published for `ms` more past the
    // first of its stamps at which `from` held; what B published of A's value past `until`
    // (by B's stamps) and what C published of it after it once showed no value are kept.
    bool WatchFor(qint64 ms, const QDateTime& until, const std::function<bool(const Shown&)>& from) {
        QDateTime started;
        bool cleared = false;
        return Watch(
            [&] {
                const Shown atB = ReadShown(AtB(), SlotB);
                const QString stampB = atB.stamp.toString(Qt::ISODate);
                if (IsAsValue(atB) && atB.stamp > until && !bPast.contains(stampB)) bPast << stampB;
                const Shown atC = ReadShown(AtC(), SlotC);
                if (!atC.stamp.isValid()) return;
                if (!started.isValid() && from(atC)) started = atC.stamp;
                if (!IsAsValue(atC) && atC.slot.startsWith(u'P')) cleared = true;
                const QString stampC = atC.stamp.toString(Qt::ISODate);
                if (cleared && IsAsValue(atC) && !cAgain.contains(stampC)) cAgain << stampC;
            },
            [&] {
                const Shown atC = ReadShown(AtC(), SlotC);
                return started.isValid() && atC.stamp.isValid() && started.msecsTo(atC.stamp) >= ms;
            });
    }

    QTemporaryDir a, b, c, shareA, shareB, work;
    std::unique_ptr<Simulator> devices;
    QStringList bPast, cAgain;
};

// A frozen (its machine stands still), then B started again while A stays frozen, then A going
// on: C takes A's value again only once A publishes again.
TEST_F(ServedChain, AFrozenServersValueGoesNoFurtherThanItsLimit) {
    auto stationA = Start(a, "A");
    auto stationB = Start(b, "B");
    auto stationC = Start(c, "C");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(Watch([] {}, [&] { return IsAsValue(ReadShown(AtC(), SlotC)); }))
        << ReadShown(AtC(), SlotC).slot.toStdString() << stationC->Errors().toStdString();

    stationA->Pause();
    // Whatever A last finished publishing stands from now on.
    const QDateTime lastOfA = FileTime(AtA());
    const QDateTime limit = lastOfA.addMSecs(StaleLimitMs + CountedInWholeSecondsMs);
    EXPECT_TRUE(WatchFor(WatchedMs, limit, [](const Shown& p) { return p.slot.startsWith(u'P'); }))
        << ReadShown(AtC(), SlotC).slot.toStdString();
    EXPECT_TRUE(bPast.isEmpty()) << bPast.join(u' ').toStdString() << ":\n"
        << "B published A's value past A's limit (" << limit.toString(Qt::ISODate).toStdString() << ")";
    EXPECT_TRUE(cAgain.isEmpty()) << cAgain.join(u' ').toStdString() << ":\n"
        << "C published A's value again";
    std::vector<QDateTime> past = RecordsOfAPast(limit);
    EXPECT_TRUE(past.empty()) << past.size() << " records of A's value past " << limit.toString(Qt::ISODate).toStdString()
                              << ", the first " << past.front().toString(Qt::ISODate).toStdString();

    // B again, A still frozen: B's first reads of A's file know it for A's old one.
    EXPECT_EQ(stationB->Stop(), 0);
    // The banner said which server's data stood still (its texts go to the error output too).
    EXPECT_TRUE(QString::fromUtf8(stationB->Errors())
                    .contains(QStringLiteral("Data ze servru jsou zastaralá. Složka: ") + QDir(shareA.path()).absolutePath()))
        << stationB->Errors().toStdString();
    ASSERT_TRUE(Watch([] {}, [&] { return ReadAll(AtB()).endsWith("\r\nOFF\r\n"); }));
    stationB = Start(b, "B");
    bool bBack = false;
    EXPECT_TRUE(WatchFor(WatchedMs, limit, [&](const Shown& p) {
        // C shows B switched off until B publishes again.
        if (p.slot.startsWith(u'S')) return false;
        return bBack = bBack || ReadShown(AtB(), SlotB).stamp.isValid();
    })) << ReadShown(AtC(), SlotC).slot.toStdString();
    EXPECT_TRUE(bPast.isEmpty()) << bPast.join(u' ').toStdString() << ":\n"
        << "B started again published A's value";
    past = RecordsOfAPast(limit);
    EXPECT_TRUE(past.empty()) << past.size() << " records of A's value past " << limit.toString(Qt::ISODate).toStdString()
                              << ", the first " << past.front().toString(Qt::ISODate).toStdString();

    // A goes on: its new stamps are fresh, down the chain.
    stationA->Resume();
    EXPECT_TRUE(Watch([] {}, [&] { return IsAsValue(ReadShown(AtC(), SlotC)); }))
        << ReadShown(AtC(), SlotC).slot.toStdString();
    EXPECT_EQ(stationC->Stop(), 0);
    EXPECT_EQ(stationB->Stop(), 0);
    EXPECT_EQ(stationA->Stop(), 0);
}

// A stopped a day before B and C start, its last current data (and the file's time) a day old:
// from their first cycles neither B nor C passes on or records A's value.
TEST_F(ServedChain, AServerStoppedLongBeforeGivesNothingFromTheStart) {
    {
        auto stationA = Start(a, "A");
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(Watch([] {}, [&] { return IsAsValue(ReadShown(AtA(), ServerSlotA)); }))
            << stationA->Errors().toStdString();
        const QByteArray measured = ReadAll(AtA());
        EXPECT_EQ(stationA->Stop(), 0);
        // Its last measurement, as it stood a day ago.
        const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
        QSaveFile file(AtA());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(dayAgo.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toLatin1() + measured.mid(19));
        ASSERT_TRUE(file.commit());
        QFile aged(AtA());
        ASSERT_TRUE(aged.open(QIODevice::ReadWrite) && aged.setFileTime(dayAgo, QFileDevice::FileModificationTime));
    }
    const QDateTime limit = FileTime(AtA()).addMSecs(StaleLimitMs + CountedInWholeSecondsMs);

    auto stationB = Start(b, "B");
    auto stationC = Start(c, "C");
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(WatchFor(WatchedMs, limit, [](const Shown& p) { return p.stamp.isValid(); }))
        << ReadShown(AtC(), SlotC).slot.toStdString();
    EXPECT_TRUE(bPast.isEmpty()) << bPast.join(u' ').toStdString() << ":\n"
        << "B published A's day-old value";
    const std::vector<QDateTime> past = RecordsOfAPast(limit);
    EXPECT_TRUE(past.empty()) << past.size() << " records of A's day-old value, the first "
                              << past.front().toString(Qt::ISODate).toStdString();
    EXPECT_EQ(ReadShown(AtC(), SlotC).slot, QStringLiteral("P 0.0000E+00"));
    EXPECT_EQ(stationC->Stop(), 0);
    EXPECT_EQ(stationB->Stop(), 0);
}

}  // namespace servedchain
