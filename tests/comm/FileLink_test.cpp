#include "comm/FileLink.h"
#include "comm/ProbeTransaction.h"
#include "comm/CommStation.h"
#include "common/Numbers.h"
#include <QDir>
#include <gtest/gtest.h>

namespace {

// The current-data line of a serving station: slot p has status 'M' and value p / 10,
// except where the test says otherwise.
QByteArray CurrentDataLine(int slotWithComma = 0) {
    QByteArray line = "12.12.2026 10:20:30";
    for (int p = 1; p <= 64; ++p) line += p == 7 ? '2' : 'M';
    for (int p = 1; p <= 64; ++p) {
        QByteArray value = numbers::FormatExp4(p / 10.0).toLatin1();
        if (p == slotWithComma) value.replace('.', ',');
        line += '|' + value;
    }
    return line;
}

struct FileLinkTest : ::testing::Test {
    void WriteServer(const QByteArray& bytes) { s.temp.WriteFile("server/DIDU.AKT", bytes); }
    void SetUp() override { QDir(s.Folder()).mkdir("server"); }
    QString ServerFile() const { return s.Folder() + "/server/DIDU.AKT"; }
    CommStation s;
    float value = -1;
    QByteArray status = "?";
};

}  // namespace

TEST_F(FileLinkTest, ReadsTheSlotsValueStatusAndTime) {
    WriteServer(CurrentDataLine(7) + "\r\n");
    comm::ReadRemoteValue(*s.station, ServerFile(), 7, value, status);
    EXPECT_FLOAT_EQ(value, 0.7f);  // written with a decimal comma
    EXPECT_EQ(status, "2");
    EXPECT_EQ(s.comm().AnswerBuffer, "Ok");
    EXPECT_EQ(s.station->cycle.CycleTime, QDateTime(QDate(2026, 12, 12), QTime(10, 20, 30)));
}

TEST_F(FileLinkTest, ServerOffShortLinesAndMissingSlots) {
    struct Case {
        QByteArray file;
        int slot;
        const char* status;
        const char* buffer;
        bool banner;
    } cases[] = {
        {"10:20:30 12.12.2026\r\nOFF\r\n", 3, "S", "ERR", true},
        {"10:20:30 12.12.2026\r\nON\r\n", 3, "S", "ERR", false},
        {"", 3, "P", "ERR", false},
        {CurrentDataLine().left(200), 64, "P", "ERR", false},  // cut before slot 64
        {CurrentDataLine(), 0, "?", "Ok", false},              // no slot: nothing read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.left(30).toStdString());
        WriteServer(c.file);
        value = -1;
        status = "?";
        s.station->status.HideWarning();
        comm::ReadRemoteValue(*s.station, ServerFile(), c.slot, value, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(value, -1.0f);
        EXPECT_EQ(s.comm().AnswerBuffer, c.buffer);
        EXPECT_EQ(s.station->status.WarningVisible(), c.banner);
    }
}

TEST_F(FileLinkTest, TransactionServesOnlyTheCodesAFileCanAnswer) {
    WriteServer(CurrentDataLine() + "\r\n");
    s.station->cycle.CurrentProbe = 2;
    s.station->setupGrid.SetCell(2, ProbeGrid::ColConfiguration, "TYP - FILE:K12");
    const QString link = "FILE:" + s.Folder() + "/server/";
    QByteArray command = "D_QN_OJ1", answer = "kept";
    QString folder;
    ProbeTransaction(*s.station, command, answer, 5, "x", 100, link, folder);
    EXPECT_EQ(folder, s.Folder() + "/server");
    EXPECT_FLOAT_EQ(s.comm().RemoteValue, 1.2f);
    EXPECT_EQ(s.comm().RemoteStatus, "M");
    EXPECT_EQ(answer, "kept");

    command = "C";
    ProbeTransaction(*s.station, command, answer, 5, "x", 100, link, folder);
    EXPECT_EQ(s.station->status.WarningText(),
              QStringLiteral("Tento příkaz nelze vykonat, sonda je připojena k jinému ZOLT !"));

    command = "D_QN_OJ1";
    const QString nowhere = "FILE:" + s.Folder() + "/nowhere";
    ProbeTransaction(*s.station, command, answer, 5, "x", 100, nowhere, folder);
    EXPECT_EQ(s.station->status.WarningText(), s.Folder() + "/nowhere NOT exist !");

    command = "D_QN_OJ1";
    ProbeTransaction(*s.station, command, answer, 5, "x", 100, "FILE", folder);
    EXPECT_EQ(answer, "");  // no folder at all: the fault path
}
