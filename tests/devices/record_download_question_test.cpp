#include "devices/RecordDownloadAsker.h"
#include "devices/RecordDownloadQuestion.h"
#include "support/TempStation.h"
#include <gtest/gtest.h>

namespace {

using Action = ScriptedRecordDownloadAsker::Action;

const QString kQuestion = QStringLiteral("Počet záznamů v HUR16 (Adresa=4) je : 3\r\nChcete je načíst ?");

// Each road out of the question and the answer it leaves; only "&Ano" downloads, and an
// earlier Yes never carries over into the next question.
TEST(RecordDownloadQuestion, EveryRoadOutAndItsAnswer) {
    struct Case {
        const char* name;
        Action action;
        bool answer;
        QStringList countdown;
    } cases[] = {
        {"Ano", Action::Yes, true, {"10"}},
        {"Ne", Action::No, false, {"10"}},
        {"close box", Action::CloseBox, false, {"10"}},
        {"countdown", Action::Countdown, false,
         {"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStation ts;
        ScriptedRecordDownloadAsker asker;
        ts.station->devices.recordAsker = &asker;
        ts.station->devices.PanelAddress = 4;
        ts.station->devices.RecordDownloadAnswer = true;  // left by an earlier question
        asker.actions = {c.action};
        EXPECT_EQ(AskRecordDownload(*ts.station, 3), c.answer);
        EXPECT_EQ(ts.station->devices.RecordDownloadAnswer, c.answer);
        EXPECT_EQ(asker.asked, QStringList{kQuestion});
        EXPECT_EQ(asker.countdown, c.countdown);
        EXPECT_TRUE(ts.prompt.asked.isEmpty());
    }
}

// Nobody answers a question after it ended: a late tick or click changes nothing.
TEST(RecordDownloadQuestion, EndsOnce) {
    RecordDownloadQuestion q(6, 12);
    q.AnswerNo();
    q.AnswerYes();
    q.Tick();
    EXPECT_TRUE(q.Ended());
    EXPECT_FALSE(q.Answer());
    EXPECT_EQ(q.CountdownText(), "10");
    EXPECT_EQ(q.Text(), QStringLiteral("Počet záznamů v HUR16 (Adresa=6) je : 12\r\nChcete je načíst ?"));
}

// Without a question window the station's prompt asks: unattended it logs and says No.
TEST(RecordDownloadQuestion, WithoutAWindowThePromptAsks) {
    for (bool answer : {true, false}) {
        TempStation ts;
        ts.station->devices.PanelAddress = 4;
        ts.prompt.answers = {answer};
        EXPECT_EQ(AskRecordDownload(*ts.station, 3), answer);
        EXPECT_EQ(ts.prompt.asked, QStringList{QStringLiteral("Uložení záznamů z panelu HUR16|") + kQuestion});
    }
    TempStation ts;
    EXPECT_FALSE(AskRecordDownload(*ts.station, 1));
}

}  // namespace
