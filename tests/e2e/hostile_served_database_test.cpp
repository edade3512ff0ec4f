#include "KeptPeriod.h"
#include "SharingStation.h"
#include "archive/ArchiveDbFiles.h"
#include "support/E2eFiles.h"
#include "support/LongIndexKeys.h"
#include "support/ServingStationFolder.h"
#include "support/SharedChildPages.h"
#include "support/StationProcess.h"
#include "../archive/ArchiveTestSupport.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>

// The real station queries the archive of four probes another station serves, whose year files
// are each 20 KB of a table whose pages all share one child: a scan walks the one leaf hundreds of
// millions of times. The query of one probe, then of all four, ends with one banner line per
// file, naming it, and no other line of the station's names a file or the engine.
// Named rather than anonymous: the e2e files are built as one unit.
namespace hostileserveddatabase {
using namespace e2e;

constexpr int FirstServerSlot = 12;
constexpr int Probes = 4;

// A year file as a station writes it, of a few records and
// nothing beside its table, whose table then gets three levels of interior pages, each of as many
// cells as a page takes, all pointing at the one page below.
void PutSharedChildPages(const QString& path) {
    archivetest::StoreRecords(path, {{archivetest::At(2026, 3, 1, 1, 0), 600}, {archivetest::At(2026, 3, 1, 2, 0), 1200}});
    archivetest::ExecOn(path, {"DROP INDEX S_zaznam_ID_Z", "DROP INDEX S_zaznam_Cas", "VACUUM"});
    ASSERT_TRUE(sharedchildpages::ShareChildren(path, "S_zaznam", 3, sharedchildpages::MostCells(4096)));
    ASSERT_EQ(QFileInfo(path).size(), 20480);
}

// The lines of the station's error output that name one of `files` or the engine.
QStringList LinesNaming(const QByteArray& errors, const QStringList& files) {
    QStringList naming;
    for (const QByteArray& line : errors.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.contains(QLatin1String("SQLite")) ||
            std::any_of(files.begin(), files.end(), [&](const QString& f) { return text.contains(f); }))
            naming << text;
    }
    return naming;
}

QString Banner(const QString& file) {
    return QStringLiteral("zolt: Nastala chyba při přístupu k souboru ") + file + QStringLiteral(": dotaz překročil mez práce)");
}

// The querying station's files: its probes, its period, and the archive window's range (two
// days of 2026, "dd.MM.yyyy").
void WriteQueryingStation(const QString& folder, const QMap<int, Row>& rows, int period, const QByteArray& from,
                          const QByteArray& to) {
    WriteAll(folder + "/DIDU.CFG", ProbeConfig(rows, 300, period));
    WriteAll(folder + "/IP_adresa_S.ini", "127.0.0.1\r\n0\r\n");
    WriteAll(folder + "/ZOLT_PC.CFG", "[Casove zobrazeni archivu Od.. Do..]\r\n" + from + " 00:00:00\r\n" + to +
                                          " 00:00:00\r\n[Nastaveni modu BREN]\r\nFalse\r\n"
                                          "[Nacteni mapy a poloh z NET]\r\nFalse\r\n");
}

// The station started with the window driver preloaded, pressing what the test asks.
struct DrivenStation {
    DrivenStation(const QString& folder, const QString& work)
        : press(work + "/press"), report(work + "/report"), shown(work + "/shown"),
          zolt(folder, work + "/prompts.log",
               {{"LD_PRELOAD", qEnvironmentVariable("ZOLT_WINDOW_DRIVER")},
                {"ZOLT_DRIVER_PRESS", press},
                {"ZOLT_DRIVER_REPORT", report},
                {"ZOLT_DRIVER_CHILDREN", shown}}) {}

    // Whether the station runs with the query's window shown from its menu item.
    bool ShowsTheQueryWindow() {
        if (!zolt.WaitRunning()) return false;
        AskDriver(press, "march\n");
        return Reached([&] { return ("\n" + ReadAll(shown)).contains("\nfrm_Main ") || !zolt.Running(); }) &&
               zolt.Running();
    }
    QString What() { return QString::fromUtf8(ReadAll(report) + zolt.Errors()); }

    const QString press, report, shown;
    StationProcess zolt;
};

// The server's year files of its slots from FirstServerSlot on, their table pages sharing one
// child, each served to this station's rows from `firstRow` on; the files' names.
QStringList ServeSharedChildFiles(const QString& server, int firstRow, QMap<int, double>& values,
                                  QMap<int, Row>& rows) {
    QStringList files;
    for (int p = 0; p < Probes; ++p) {
        const int serverSlot = FirstServerSlot + p;
        values[serverSlot] = 1.0;
        rows[firstRow + p] = Row{.type = "TRV3D", .name = "Vzdalena " + QByteArray::number(p + 1),
                                 .configuration = "TRV3D - FILE:K" + QByteArray::number(serverSlot),
                                 .connection = "FILE:" + server.toUtf8()};
        files << archivefiles::DbFile(server, serverSlot, 2026);
        PutSharedChildPages(files.last());
    }
    return files;
}

TEST(HostileServedDatabase, AQueryOfTablesWhosePagesShareOneChildEndsInOneBannerLinePerFile) {
    QTemporaryDir station, server, work;
    ASSERT_TRUE(station.isValid() && server.isValid() && work.isValid());
    QMap<int, double> values;
    QMap<int, Row> rows;
    const QStringList files = ServeSharedChildFiles(server.path(), 1, values, rows);
    WriteServingStation(server.path(), values);
    // The query's range: a day of 2026, whose year files are those above.
    WriteQueryingStation(station.path(), rows, 2, "01.03.2026", "02.03.2026");
    DrivenStation driven(station.path(), work.path());
    ASSERT_TRUE(driven.ShowsTheQueryWindow()) << driven.What().toStdString();
    StationProcess& zolt = driven.zolt;
    const QString &press = driven.press, &report = driven.report;

    // One probe, then all four: each file named once more, in its banner and nowhere else.
    QStringList expected;
    for (const int ticked : {1, Probes}) {
        SCOPED_TRACE(ticked);
        QByteArray steps;
        for (int row = 0; row < ticked; ++row) steps += "seznam:" + QByteArray::number(row) + "=1\n";
        AskDriver(press, steps + "frm_Main/Command1\n");
        for (int p = 0; p < ticked; ++p) expected << Banner(files[p]);
        const bool ended = Reached([&] {
            return LinesNaming(zolt.Errors(), files).size() >= expected.size() || !zolt.Running();
        });
        EXPECT_TRUE(ended) << ReadAll(report).toStdString();
        EXPECT_EQ(LinesNaming(zolt.Errors(), files).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    }
    EXPECT_TRUE(ReadAll(report).contains("pressed frm_Main/Command1")) << ReadAll(report).toStdString();
    EXPECT_EQ(zolt.Stop(), 0) << zolt.Errors().toStdString();
}

// The largest step between two of the stamps, in seconds.
qint64 LargestStep(const QList<QDateTime>& stamps) {
    qint64 largest = 0;
    for (qsizetype i = 1; i < stamps.size(); ++i) largest = std::max(largest, stamps[i - 1].secsTo(stamps[i]));
    return largest;
}

// The largest step between the records of `rows` stored from `from` to `to`, in seconds.
qint64 LargestStepStored(const std::vector<archivetest::Row>& rows, const QDateTime& from, const QDateTime& to) {
    QList<QDateTime> within;
    for (const archivetest::Row& r : rows)
        if (const QDateTime at = StoredAt(r); at >= from && at <= to) within << at;
    return LargestStep(within);
}

// How long the cycle of a running station stands with and without queries of the four worst
// files found (table pages sharing one child, padded to 20 MB, each query of 30 days) run back
// to back through its archive window, and with the export's save dialog open: the largest step
// between the stamps of its DIDU.AKT and between the records of its own probe, over the same
// number of cycles. Run by hand beside
// ../shared/tools/under-load and on a quiet machine (--gtest_also_run_disabled_tests): what a
// busy machine holds the cycle for is no figure a test can bound.
TEST(HostileServedDatabase, DISABLED_TheCycleStandsWithTheQueriesAsLongAsWithoutThem) {
    constexpr int Period = 2;
    constexpr int Cycles = 20;
    QTemporaryDir station, server, work;
    ASSERT_TRUE(station.isValid() && server.isValid() && work.isValid());
    QMap<int, double> values;
    QMap<int, Row> rows;
    rows[1] = Row{.type = "TRV3D", .alarm1 = "1000", .alarm2 = "2000", .alarm3 = "3000", .name = "Areal",
                  .connection = "RANDOM", .normalPeriod = QByteArray::number(Period)};
    const QStringList files = ServeSharedChildFiles(server.path(), 2, values, rows);
    for (const QString& file : files)
        ASSERT_TRUE(longindexkeys::Lengthen(file, 20 * 1000 * 1000, longindexkeys::Lengthened::Padded));
    WriteServingStation(server.path(), values);
    WriteQueryingStation(station.path(), rows, Period, "01.03.2026", "31.03.2026");
    DrivenStation driven(station.path(), work.path());
    ASSERT_TRUE(driven.ShowsTheQueryWindow()) << driven.What().toStdString();
    StationProcess& zolt = driven.zolt;
    const QString &press = driven.press, &report = driven.report;
    const QString current = station.filePath("DIDU.AKT");

    QList<QDateTime> quiet;
    ASSERT_TRUE(SeeCycles(current, Cycles, quiet, Period)) << zolt.Errors().toStdString();

    // The queries back to back, each begun once the one before named its four files.
    QList<QDateTime> queried;
    int queries = 0;
    QByteArray ticks;
    for (int row = 1; row <= Probes; ++row) ticks += "seznam:" + QByteArray::number(row) + "=1\n";
    while (queried.size() < Cycles + 1 && zolt.Running()) {
        AskDriver(press, ticks + "frm_Main/Command1\n");
        const qsizetype named = LinesNaming(zolt.Errors(), files).size();
        ASSERT_TRUE(Reached([&] {
            if (const auto published = ParsePublished(ReadAll(current)))
                if (queried.isEmpty() || queried.last() != published->stamp) queried << published->stamp;
            return LinesNaming(zolt.Errors(), files).size() >= named + Probes || !zolt.Running();
        })) << ReadAll(report).toStdString();
        ++queries;
    }
    // The export of the station's own probe, its save dialog left open: the dialog runs an event
    // loop of its own, in which the cycle goes on.
    QByteArray ownOnly = "seznam:0=1\n";
    for (int row = 1; row <= Probes; ++row) ownOnly += "seznam:" + QByteArray::number(row) + "=0\n";
    AskDriver(press, ownOnly + "later:frm_Main/Command2\n");
    QList<QDateTime> saving;
    ASSERT_TRUE(SeeCycles(current, Cycles + 1, saving, Period)) << zolt.Errors().toStdString();
    AskDriver(press, "dismiss\n");
    ASSERT_TRUE(Reached([&] { return ReadAll(report).contains("dismissed QFileDialog") || !zolt.Running(); }))
        << ReadAll(report).toStdString();
    EXPECT_EQ(zolt.Stop(), 0) << zolt.Errors().toStdString();
    const std::vector<archivetest::Row> stored =
        archivetest::ReadRows(archivefiles::DbFile(station.path(), 1, QDate::currentDate().year()));
    std::printf("[ cycle ] without queries: %lld cycles, largest step %lld s between stamps, %lld s between records\n",
                qlonglong(quiet.size()), LargestStep(quiet), LargestStepStored(stored, quiet.first(), quiet.last()));
    std::printf("[ cycle ] with %d queries of 4 probes: %lld cycles, largest step %lld s between stamps, %lld s between "
                "records\n",
                queries, qlonglong(queried.size()), LargestStep(queried),
                LargestStepStored(stored, queried.first(), queried.last()));
    std::printf("[ cycle ] with the export's save dialog open: %lld cycles, largest step %lld s between stamps, %lld s "
                "between records\n",
                qlonglong(saving.size()), LargestStep(saving), LargestStepStored(stored, saving.first(), saving.last()));
    EXPECT_GE(queries, 1);
}

}  // namespace hostileserveddatabase
