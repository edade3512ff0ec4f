/*
 * Tests the EMAIL.INI settings file through LoadSaveEmailSettings and LoadMailForm, against a
 * golden copy from the test data directory. Mode 0 writes the station's MailControls, mode 1 reads
 * them back, and mode 2 does nothing. The file is 26 CRLF-ended lines, a key line then a value
 * line for each setting, and it is read by position. Tests therefore edit it by splitting on '\n'
 * and replacing a line by index, keeping its '\r'. Reading problems come back as the returned
 * string, or in status panel 1 when LoadMailForm reads the file.
 */
#include "shell/EmailSending.h"
#include "shell/EmailSettingsFile.h"
#include "shell/Station.h"
#include "support/TempStation.h"
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

// EMAIL.INI both ways, the reading by position, short and missing files, line breaks in
// values, and the authentication rule with its load order.
namespace {

// Returns an empty array when the golden file cannot be opened, so the comparisons against it fail
// instead of stopping the test.
QByteArray Golden() {
    QFile f(QStringLiteral(ZOLT_TEST_DATA "/shell/EMAIL.INI"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The settings the golden file holds.
MailControls GoldenControls() {
    // txtPOPServer stays empty because the file's type 2 is an AUTH type, and the authentication
    // rule clears the POP3 server for it.
    MailControls c;
    c.txtServer = QStringLiteral("smtp.example.cz");
    c.txtMailFrom = QStringLiteral("stanice@example.cz");
    c.txtSendTo = QStringLiteral("dozor@example.cz");
    c.txtMessageSubject = QStringLiteral("Poplach – měřicí stanice");
    c.txtMessageText = QStringLiteral("Zpráva stanice Dukovany");
    c.chkSSL = true;
    c.ddlAuthenticationType = 2;
    c.txtUsername = QStringLiteral("stanice");
    c.txtPassword = QStringLiteral("Heslo-123");
    c.Text1 = QStringLiteral("587");
    c.Check1 = true;
    c.txtSendTo2 = QStringLiteral("sluzba@example.cz");
    return c;
}

// Compares field by field so that a failure names the one control that differs; it also covers
// txtPOPServer, which GoldenControls leaves empty.
void ExpectControls(const MailControls& a, const MailControls& b) {
    EXPECT_EQ(a.txtServer, b.txtServer);
    EXPECT_EQ(a.txtPOPServer, b.txtPOPServer);
    EXPECT_EQ(a.txtMailFrom, b.txtMailFrom);
    EXPECT_EQ(a.txtSendTo, b.txtSendTo);
    EXPECT_EQ(a.txtMessageSubject, b.txtMessageSubject);
    EXPECT_EQ(a.txtMessageText, b.txtMessageText);
    EXPECT_EQ(a.chkSSL, b.chkSSL);
    EXPECT_EQ(a.ddlAuthenticationType, b.ddlAuthenticationType);
    EXPECT_EQ(a.txtUsername, b.txtUsername);
    EXPECT_EQ(a.txtPassword, b.txtPassword);
    EXPECT_EQ(a.Text1, b.Text1);
    EXPECT_EQ(a.Check1, b.Check1);
    EXPECT_EQ(a.txtSendTo2, b.txtSendTo2);
}

TEST(EmailSettingsFile, WritesTheGoldenFileOwnerOnly) {
    TempStation ts;
    ts.station->mail.c = GoldenControls();
    // Mode 0 writes the file; an empty string means no problem was reported.
    EXPECT_EQ(LoadSaveEmailSettings(*ts.station, 0), QString());
    const QByteArray written = ts.ReadFile(QStringLiteral("EMAIL.INI"));
    EXPECT_EQ(written, Golden());
    // Thirteen settings, each with a key line and a value line, give 26 CRLF line ends.
    EXPECT_EQ(written.count("\r\n"), 26);
    // These are Qt's permission flags for owner, group and others; the 0x0700 bits for the current
    // user are left out. The file must be readable and writable by its owner only.
    constexpr int OwnerGroupOther = 0x7077;
    EXPECT_EQ(QFileInfo(ts.File(QStringLiteral("EMAIL.INI"))).permissions() & OwnerGroupOther,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Other modes do nothing.
    ts.station->mail.c.txtServer = QStringLiteral("jiny.example.cz");
    // Mode 2 returns no problem, and the file keeps the golden bytes even though txtServer now
    // differs in memory.
    EXPECT_EQ(LoadSaveEmailSettings(*ts.station, 2), QString());
    EXPECT_EQ(ts.ReadFile(QStringLiteral("EMAIL.INI")), Golden());
}

TEST(EmailSettingsFile, ReadsTheGoldenFileByPositionWhateverTheKeyLinesSay) {
    for (bool renamedKeys : {false, true}) {
        TempStation ts;
        QByteArray file = Golden();
        if (renamedKeys) {
            QList<QByteArray> lines = file.split('\n');
            // Even indices are the key lines. Stopping at i + 1 < size leaves alone the empty
            // piece after the final '\n'. Keeping '\r' keeps the CRLF ends. For the golden file's
            // 27 pieces, this replaces indices 0 to 24.
            for (qsizetype i = 0; i + 1 < lines.size(); i += 2) lines[i] = "[cokoliv jineho]\r";
            file = lines.join('\n');
        }
        ts.WriteFile(QStringLiteral("EMAIL.INI"), file);
        // LoadMailForm reports reading problems in panel 1, which must stay empty whether or not
        // the keys were renamed.
        LoadMailForm(*ts.station);
        ExpectControls(ts.station->mail.c, GoldenControls());
        EXPECT_EQ(ts.station->status.PanelText(1), QString()) << renamedKeys;
    }
}

TEST(EmailSettingsFile, AShortFileKeepsWhatItHeldAndSaysSoAtTheWindowsLoad) {
    TempStation ts;
    QList<QByteArray> lines = Golden().split('\n');
    ts.WriteFile(QStringLiteral("EMAIL.INI"), lines.mid(0, 15).join('\n') + '\n');  // up to pair 8's key
    MailForm& form = ts.station->mail;
    // Set before the load to show that a setting past the file's end keeps its earlier value.
    form.c.txtSendTo2 = QStringLiteral("predtim@example.cz");
    LoadMailForm(*ts.station);
    EXPECT_EQ(form.c.txtServer, QStringLiteral("smtp.example.cz"));
    EXPECT_EQ(form.c.txtMessageText, QStringLiteral("Zpráva stanice Dukovany"));
    EXPECT_TRUE(form.c.chkSSL);
    // Pair 8's value never arrived, so the type keeps its default of 0.
    EXPECT_EQ(form.c.ddlAuthenticationType, 0);
    EXPECT_EQ(form.c.txtSendTo2, QStringLiteral("predtim@example.cz"));
    EXPECT_EQ(ts.station->status.PanelText(1),
              QStringLiteral("SMTP ERROR !Soubor EMAIL.INI je neúplný: končí před řádkem 16"));
}

TEST(EmailSettingsFile, AMissingFileLeavesTheControlsAsTheyAre) {
    TempStation ts;
    MailForm& form = ts.station->mail;
    form.c = GoldenControls();
    // Mode 1 reads. With no file it reports nothing, changes no control and creates no file.
    EXPECT_EQ(LoadSaveEmailSettings(*ts.station, 1), QString());
    ExpectControls(form.c, GoldenControls());
    EXPECT_FALSE(QFileInfo::exists(ts.File(QStringLiteral("EMAIL.INI"))));
}

// A value with line breaks stays on its one line, so every later value keeps its place.
TEST(EmailSettingsFile, LineBreaksAndBackslashesComeBackAsTheyWere) {
    TempStation ts;
    MailForm& form = ts.station->mail;
    form.c = GoldenControls();
    // Mixes a CRLF and a bare LF. The message text below adds literal backslashes, a literal
    // backslash-n and a bare CR.
    form.c.txtSendTo = QStringLiteral("dozor@example.cz\r\nvedouci@example.cz\nsef@example.cz");
    form.c.txtMessageText = QStringLiteral("Radek 1\r\nC:\\novy\\n adresar \\\\server\rkonec");
    form.c.txtSendTo2 = QStringLiteral("a\\b@example.cz");  // a backslash alone stays as typed
    ASSERT_EQ(LoadSaveEmailSettings(*ts.station, 0), QString());
    const QByteArray written = ts.ReadFile(QStringLiteral("EMAIL.INI"));
    // All three counts at 26 mean no CR or LF from a value reached the file raw; each break was
    // written as an escape on the value's own line.
    EXPECT_EQ(written.count("\r\n"), 26);
    EXPECT_EQ(written.count('\n'), 26);
    EXPECT_EQ(written.count('\r'), 26);
    EXPECT_TRUE(written.contains("\r\na\\b@example.cz\r\n"));

    TempStation other;
    other.WriteFile(QStringLiteral("EMAIL.INI"), written);
    ASSERT_EQ(LoadSaveEmailSettings(*other.station, 1), QString());
    MailControls expected = form.c;
    // On reading, every break comes back as CRLF, bare LF and bare CR included. The literal
    // backslash sequences come back unchanged.
    expected.txtSendTo = QStringLiteral("dozor@example.cz\r\nvedouci@example.cz\r\nsef@example.cz");
    expected.txtMessageText = QStringLiteral("Radek 1\r\nC:\\novy\\n adresar \\\\server\r\nkonec");
    ExpectControls(other.station->mail.c, expected);

    struct Case {
        const char* value;
        const char* line;
    };
    // Each case pairs a value with its file line. Plain text stays as typed, and so does a
    // backslash before an ordinary letter. A CRLF becomes backslash-n. A backslash in a literal
    // backslash-n, or in a backslash pair, is doubled so it cannot read as an escape.
    for (const Case& c : {Case{"prosty text", "prosty text"}, Case{"C:\\temp", "C:\\temp"},
                          Case{"a\r\nb", "a\\nb"}, Case{"a\\nb", "a\\\\nb"}, Case{"a\\\\b", "a\\\\\\\\b"}}) {
        // Each case is checked both ways: escaping the value, then unescaping the line.
        EXPECT_EQ(EscapeSettingValue(QString::fromUtf8(c.value)), QString::fromUtf8(c.line)) << c.value;
        EXPECT_EQ(UnescapeSettingValue(QString::fromUtf8(c.line)),
                  QString::fromUtf8(c.value).replace(QStringLiteral("\r\n"), QStringLiteral("\r\n")))
            << c.line;
    }
}

// The list's rule, and the order in which a file applies it: the type is set before the
// user name and password, after the POP3 server.
TEST(EmailSettingsFile, AuthenticationRuleAndItsLoadOrder) {
    struct Case {
        int index;
        bool credentials, pop3;          // enabled
        const char* userAfterSelect;     // from "u"
        const char* popAfterSelect;      // from "pop.example.cz"
        const char* popAfterLoad;        // the file holds "pop.example.cz"
    };
    // Index 0 ("None") disables and empties the user name, password and POP3 server. Index 1
    // enables and keeps all three. Indices 2 and 3 keep the credentials but empty and disable the
    // POP3 server.
    for (const Case& c : {Case{0, false, false, "", "", ""},
                          Case{1, true, true, "u", "pop.example.cz", "pop.example.cz"},
                          Case{2, true, false, "u", "", ""},
                          Case{3, true, false, "u", "", ""}}) {
        TempStation ts;
        MailForm& form = ts.station->mail;
        form.c.txtUsername = QStringLiteral("u");
        form.c.txtPassword = QStringLiteral("p");
        form.c.txtPOPServer = QStringLiteral("pop.example.cz");
        // The rule runs when the type is selected, against the values already set above.
        form.SetAuthenticationType(c.index);
        EXPECT_EQ(form.CredentialsEnabled(), c.credentials) << c.index;
        EXPECT_EQ(form.PopServerEnabled(), c.pop3) << c.index;
        EXPECT_EQ(form.c.txtUsername, QString::fromUtf8(c.userAfterSelect)) << c.index;
        EXPECT_EQ(form.c.txtPassword.isEmpty(), !c.credentials) << c.index;
        EXPECT_EQ(form.c.txtPOPServer, QString::fromUtf8(c.popAfterSelect)) << c.index;

        QList<QByteArray> lines = Golden().split('\n');
        // Index 3 is the POP3 server's value line and index 15 the type's. The spaces around the
        // number check that they are skipped.
        lines[3] = "pop.example.cz\r";
        lines[15] = " " + QByteArray::number(c.index) + " \r";
        TempStation loaded;
        loaded.WriteFile(QStringLiteral("EMAIL.INI"), lines.join('\n'));
        LoadMailForm(*loaded.station);
        const MailControls& l = loaded.station->mail.c;
        EXPECT_EQ(l.ddlAuthenticationType, c.index);
        // The POP3 server is read before the type, so a type that disables it empties it again, as
        // indices 0, 2 and 3 do.
        EXPECT_EQ(l.txtPOPServer, QString::fromUtf8(c.popAfterLoad)) << c.index;
        // Read after the rule: the file's user name and password stay, even with "None".
        EXPECT_EQ(l.txtUsername, QStringLiteral("stanice")) << c.index;
        EXPECT_EQ(l.txtPassword, QStringLiteral("Heslo-123")) << c.index;
    }
}

TEST(EmailSettingsFile, NumbersAreReadByTheirLeadingDigitsAndBadOnesAreNamed) {
    struct Case {
        const char* ssl;
        const char* type;
        bool sslAfter;
        int typeAfter;
        const char* problem;
    };
    for (const Case& c : {Case{"1", "3", true, 3, ""}, Case{" 1 5", "2.6", false, 3, "řádku 14"},
                          Case{"ano", " 1 ", false, 1, ""}, Case{"0", "7", false, 0, "řádku 16"},
                          // beyond any int: bad values, not whatever a conversion makes of them
                          Case{"1e10", "-4294967296", false, 0, "řádku 14"},
                          Case{"0", "4294967297", false, 0, "řádku 16"}}) {
        TempStation ts;
        QList<QByteArray> lines = Golden().split('\n');
        lines[13] = QByteArray(c.ssl) + "\r";
        lines[15] = QByteArray(c.type) + "\r";
        ts.WriteFile(QStringLiteral("EMAIL.INI"), lines.join('\n'));
        // Mode 1 returns the problems found, while the controls still take whatever the read
        // produced.
        const QString problem = LoadSaveEmailSettings(*ts.station, 1);
        EXPECT_EQ(ts.station->mail.c.chkSSL, c.sslAfter) << c.ssl;
        EXPECT_EQ(ts.station->mail.c.ddlAuthenticationType, c.typeAfter) << c.type;
        // Only a fragment of the message is checked, since one file can hold two problems. An
        // empty expectation requires no message at all.
        if (*c.problem) EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << problem.toStdString();
        else EXPECT_EQ(problem, QString());
    }
}

}  // namespace
