#include "support/StationProcess.h"
#include "support/E2eFiles.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The real station program on temporary station folders, offscreen and unattended.
namespace {

using e2e::ReadAll;

struct Folders {
    QTemporaryDir station, logs;
    QString Log(const char* name = "prompts.log") const { return logs.filePath(name); }
    QString File(const char* name) const { return station.filePath(name); }
};

TEST(ShellStation, FirstStartOnAnEmptyFolderAndStopBySigterm) {
    Folders f;
    StationProcess zolt(f.station.path(), f.Log());
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();

    for (const char* folder : {"PRUBEH", "AERO", "EXPORT", "DATABASE"})
        EXPECT_TRUE(QFileInfo(f.File(folder)).isDir()) << folder;
    EXPECT_EQ(QDir(f.File("DATABASE/") + QString::number(QDate::currentDate().year()))
                  .entryList({"S??_*.MDB"}, QDir::Files).size(), 64);
    EXPECT_EQ(ReadAll(f.File("AERO.CFG")),
              "[mod AERO, =0 cps, =1 integral]\r\n 0 \r\n[Posun p\xe1sky TRUE/FALSE]\r\nFalse\r\n"
              "[Posun p\xe1sky CAS]\r\n0:00:00\r\n");
    EXPECT_EQ(ReadAll(f.File("KOMIN.CFG")),
              "[aX]\r\n 0 \r\n[bX]\r\n 0 \r\n[cX]\r\n 0 \r\n[dX]\r\n 0 \r\n[a_ROURA]\r\n 0 \r\n"
              "[b_ROURA]\r\n 0 \r\n");

    // The three default users, their passwords only as salted hashes, readable by the owner.
    const QByteArray users = ReadAll(f.File("PASSWORD.CFG"));
    EXPECT_EQ(users.count("$argon2id$"), 3);
    EXPECT_FALSE(users.contains("PRASKOVY"));
    for (const char* name : {"KVINTELO", "MOLTEX", "TAVREMIS"}) EXPECT_TRUE(users.contains(name));
    EXPECT_EQ(QFileInfo(f.File("PASSWORD.CFG")).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // ZOLT_PC.CFG was missing: its reader said so and wrote it.
    EXPECT_TRUE(ReadAll(f.Log()).contains("ZOLT_PC.CFG"));
    EXPECT_TRUE(QFileInfo::exists(f.File("ZOLT_PC.CFG")));

    EXPECT_EQ(zolt.Stop(), 0);
    static const QRegularExpression off(
        R"(^\d\d:\d\d:\d\d \d\d\.\d\d\.\d{4}\r\nOFF\r\n$)");
    const QString current = QString::fromLatin1(ReadAll(f.File("DIDU.AKT")));
    EXPECT_TRUE(off.match(current).hasMatch()) << current.toStdString();
    // Nobody was asked, and the unload road writes no window layout.
    EXPECT_FALSE(ReadAll(f.Log()).contains("Dotaz"));
    EXPECT_FALSE(QFileInfo::exists(f.File("ZOLT.INI")));
    EXPECT_TRUE(ReadAll(f.File("ZOLT_PC.CFG")).startsWith("[Casove zobrazeni archivu Od.. Do..]\r\n"));
}

TEST(ShellStation, ASecondInstanceOnTheSameFolderEndsAndAnotherFolderRuns) {
    Folders first, other;
    StationProcess running(first.station.path(), first.Log());
    ASSERT_TRUE(running.WaitRunning()) << running.Errors().toStdString();

    StationProcess second(first.station.path(), first.Log("second.log"));
    EXPECT_EQ(second.Finish(), 1);
    EXPECT_EQ(ReadAll(first.Log("second.log")), QString::fromUtf8("Varování|zolt již běží!\n").toUtf8());

    StationProcess elsewhere(other.station.path(), other.Log());
    EXPECT_TRUE(elsewhere.WaitRunning()) << elsewhere.Errors().toStdString();
    EXPECT_EQ(elsewhere.Stop(), 0);
    EXPECT_EQ(running.Stop(), 0);

    // The folder is free again once its station has ended.
    StationProcess again(first.station.path(), first.Log("again.log"));
    EXPECT_TRUE(again.WaitRunning()) << again.Errors().toStdString();
    EXPECT_EQ(again.Stop(), 0);
}

// Started with a prompt log, the station says on its standard error that nobody will be
// asked; started without one (a station folder that needs no message at start), it does not.
TEST(ShellStation, AnsweringQuestionsByThePromptLogIsAnnouncedAtStart) {
    const struct {
        bool promptLog;
        bool announced;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        Folders f;
        e2e::WriteAll(f.File("ZOLT_PC.CFG"),
                      "[Casove zobrazeni archivu Od.. Do..]\r\n01.12.2026 00:00:00\r\n"
                      "02.12.2026 00:00:00\r\n[Nastaveni modu BREN]\r\nFalse\r\n"
                      "[Nacteni mapy a poloh z NET]\r\nFalse\r\n");
        StationProcess zolt(f.station.path(), c.promptLog ? f.Log() : QString());
        ASSERT_TRUE(zolt.WaitRunning()) << c.promptLog << ": " << zolt.Errors().toStdString();
        const QByteArray errors = zolt.Errors();
        EXPECT_EQ(errors.contains("ZOLT_PROMPT_LOG is set: zolt answers every question No"),
                  c.announced)
            << errors.toStdString();
        if (c.announced) EXPECT_TRUE(errors.contains(f.Log().toUtf8())) << errors.toStdString();
        EXPECT_EQ(zolt.Stop(), 0);
    }
}

TEST(ShellStation, AFileThatCannotBeWrittenIsReportedAndTheStationStillStarts) {
    Folders f;
    ASSERT_TRUE(QDir(f.station.path()).mkdir("AERO.CFG"));  // a folder where the file belongs
    StationProcess zolt(f.station.path(), f.Log());
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    EXPECT_TRUE(zolt.Errors().contains("AERO.CFG")) << zolt.Errors().toStdString();
    EXPECT_TRUE(QFileInfo::exists(f.File("IP_adresa_S.ini")));  // the next steps ran
    EXPECT_EQ(zolt.Stop(), 0);
}

TEST(ShellStation, DamagedSettingsFilesAreReportedAndTheStationStillStarts) {
    Folders f;
    const auto put = [&f](const char* name, const QByteArray& bytes) {
        QFile file(f.File(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    put("KOMIN.CFG", "[aX]\r\n 1.5 \r\n[bX]\r\n");                        // ends early
    put("AERO.CFG", "[mod AERO, =0 cps, =1 integral]\r\n\xff\xfe\r\n");      // garbled
    put("PASSWORD.CFG", QByteArray("\x08\x00\x00\x00KVINT", 9));           // cut in a name
    put("ZOLT_PC.CFG", "[Casove zobrazeni archivu Od.. Do..]\r\n31.02.2024 25:00:00\r\n");
    StationProcess zolt(f.station.path(), f.Log());
    ASSERT_TRUE(zolt.WaitRunning()) << zolt.Errors().toStdString();
    const QByteArray errors = zolt.Errors();
    for (const char* file : {"KOMIN.CFG", "AERO.CFG", "PASSWORD.CFG", "ZOLT_PC.CFG"})
        EXPECT_TRUE(errors.contains(file)) << file << ": " << errors.toStdString();
    // The damaged user table is kept for whoever repairs it; the readable files are not
    // rewritten; ZOLT_PC.CFG is written anew after its message.
    EXPECT_EQ(ReadAll(f.File("PASSWORD.CFG")), QByteArray("\x08\x00\x00\x00KVINT", 9));
    EXPECT_EQ(ReadAll(f.File("KOMIN.CFG")), "[aX]\r\n 1.5 \r\n[bX]\r\n");
    EXPECT_TRUE(ReadAll(f.Log()).contains("ZOLT_PC.CFG"));
    EXPECT_TRUE(ReadAll(f.File("ZOLT_PC.CFG")).endsWith("[Nacteni mapy a poloh z NET]\r\nFalse\r\n"));
    EXPECT_EQ(zolt.Stop(), 0);
}

}  // namespace
