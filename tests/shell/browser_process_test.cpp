#include "shell/BrowserControlInput.h"
#include "shell/BrowserProcess.h"
#include "support/PatientWait.h"
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

// The browser runs as a program of its own: what it does, failing included, is reported and
// never reaches the station; the station's end ends it.
namespace {

constexpr int BrowserWaitMs = 20000;

// A stand-in for the browser: a shell script with the given body.
QString StandInBrowser(const QTemporaryDir& dir, const char* name, const QByteArray& body) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

QByteArray HeardBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct BrowserReports {
    QStringList texts;
    BrowserProcess::Report Sink() {
        return [this](const QString& text) { texts << text; };
    }
};

struct BrowserEnd {
    const char* name;
    QByteArray body;  // empty: no such program
    QString report;   // what the station is told; empty: nothing
};

TEST(BrowserProcess, HowTheBrowserEndsIsReportedAndNothingElse) {
    QTemporaryDir dir;
    const BrowserEnd cases[] = {
        {"closed", "exit 0", QString()},
        {"failed", "exit 3", BrowserProcess::ExitFailureText(3)},
        {"crashed", "kill -KILL $$", BrowserProcess::CrashText()},
        {"missing", QByteArray(), QString()},
    };
    for (const BrowserEnd& c : cases) {
        SCOPED_TRACE(c.name);
        const QString program =
            c.body.isEmpty() ? dir.filePath("no-such-browser") : StandInBrowser(dir, c.name, c.body);
        BrowserReports reports;
        BrowserProcess browser(program, reports.Sink());
        browser.Show();
        ASSERT_TRUE(RunEventsPatiently([&] { return !browser.Running(); }, BrowserWaitMs));
        PassOwnTimeRunningEvents(50);  // a report after the end would come now
        if (c.body.isEmpty()) {
            ASSERT_EQ(reports.texts.size(), 1);
            EXPECT_EQ(reports.texts[0], BrowserProcess::StartFailureText(QStringLiteral("soubor nebo adresář neexistuje")));
        } else if (c.report.isEmpty()) {
            EXPECT_TRUE(reports.texts.isEmpty()) << reports.texts.join('|').toStdString();
        } else {
            EXPECT_EQ(reports.texts, QStringList{c.report});
        }
    }
}

TEST(BrowserProcess, OneBrowserIsAskedToShowItselfAndEndsWithTheStation) {
    QTemporaryDir dir;
    const QString heard = dir.filePath("heard");
    const QString program = StandInBrowser(
        dir, "browser",
        "echo started >> '" + heard.toUtf8() + "'\n"
        "while read line; do echo \"$line\" >> '" + heard.toUtf8() + "'; done\n"
        "echo ended >> '" + heard.toUtf8() + "'");
    BrowserReports reports;
    auto browser = std::make_unique<BrowserProcess>(program, reports.Sink());
    browser->Show();
    // The program may run before the station has seen its start through.
    ASSERT_TRUE(RunEventsPatiently([&] { return HeardBytes(heard) == "started\n" && browser->Listening(); },
                                BrowserWaitMs));
    browser->Show();
    browser->Show();
    EXPECT_TRUE(RunEventsPatiently([&] { return HeardBytes(heard) == "started\nshow\nshow\n"; }, BrowserWaitMs))
        << HeardBytes(heard).toStdString();
    // The station goes: the browser reads the end of its input and closes.
    browser.reset();
    EXPECT_EQ(HeardBytes(heard), "started\nshow\nshow\nended\n");
    EXPECT_TRUE(reports.texts.isEmpty()) << reports.texts.join('|').toStdString();
}

TEST(BrowserControlInput, ShowLinesInPiecesAndTheEndOfTheInput) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    BrowserControlInput input(fds[0]);
    QSignalSpy shows(&input, &BrowserControlInput::showRequested);
    QSignalSpy ends(&input, &BrowserControlInput::ended);
    for (const char* piece : {"show\nsh", "ow\n", "other\n"}) {
        ASSERT_EQ(::write(fds[1], piece, strlen(piece)), ssize_t(strlen(piece)));
        QTest::qWait(50);
    }
    EXPECT_TRUE(RunEventsPatiently([&] { return shows.size() == 2; }, BrowserWaitMs)) << shows.size();
    EXPECT_TRUE(ends.isEmpty());
    ::close(fds[1]);
    EXPECT_TRUE(RunEventsPatiently([&] { return ends.size() == 1; }, BrowserWaitMs));
    EXPECT_EQ(shows.size(), 2);
    ::close(fds[0]);
}

}  // namespace
