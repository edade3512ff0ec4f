/*
 * Drives the frm_mail window on a TempStation with QTest clicks and key presses, finding each
 * control by object name in the window frm_mail::Find returns. Typing into a control changes the
 * station's MailControls at once. Uložit (Command1) writes EMAIL.INI, and Zavřít (Command3) closes
 * and deletes the window and leaves the form unloaded. Alarm tests run AlarmEmailStep, which asks
 * for the window through MailForm::showRequested and sends to a local MailTestServer. The last
 * test saves a picture of the filled window into the screens directory.
 */
#include "cycle/AlarmEmails.h"
#include "displays/BarRow.h"
#include "shell/EmailSending.h"
#include "shell/EmailSettingsFile.h"
#include "shell/Station.h"
#include "shell/ui/frm_mail.h"
#include "support/MailTestServer.h"
#include "support/PatientWait.h"
#include "support/TempStation.h"
#include "support/ScreenContent.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

// The e-mail window: its controls by name, the operator's edits and buttons, how it opens,
// and a picture of it with realistic settings.
namespace {

// Each test gets a fresh station. The destructor deletes any window still open so none carries
// into the next test; deleting null is harmless when none is open.
struct MailWindow : ::testing::Test {
    TempStation ts;
    Station& st = *ts.station;
    ~MailWindow() override { delete frm_mail::Find(); }

    template <class T>
    T* Control(const char* name) {
        frm_mail* w = frm_mail::Find();
        T* found = w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The window opens where the alarm step asks, as the program has it.
    void OpenWhereTheAlarmStepAsks() {
        // Without this connection, the alarm step's request to show the window opens nothing. The
        // lambda opens the window in whatever state the step asks for.
        QObject::connect(&st.mail, &MailForm::showRequested,
                         [this](MailForm::WindowState state) { frm_mail::Open(st, state); });
    }
    // Marks the probe in the slot as alarming with the given e-mail signal text, such as "Adr1 /
    // Ne", and runs the alarm e-mail step for it with an empty BarRow.
    void AlarmOf(int slot, const char* emailSignal) {
        ProbeRecord& p = st.probes[slot];
        p.Name = QStringLiteral("Sonda %1").arg(slot);
        p.EmailSignal = QString::fromLatin1(emailSignal);
        p.AlarmActive = true;
        AlarmEmailStep(st, slot, BarRow{});
    }
    // The closed window is deleted later. processEvents does not deliver deferred deletes here, so
    // they are sent explicitly before tests check Find for null.
    void CloseWithZavrit() {
        QTest::mouseClick(Control<QPushButton>("Command3"), Qt::LeftButton);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void FillRealistic(int port) {
        MailControls& c = st.mail.c;
        c.txtServer = QStringLiteral("127.0.0.1");
        c.Text1 = QString::number(port);
        c.txtMailFrom = QStringLiteral("stanice.dukovany@example.cz");
        c.txtSendTo = QStringLiteral("dozor@example.cz\r\nvedouci.smeny@example.cz");
        c.txtSendTo2 = QStringLiteral("havarijni.sluzba@example.cz");
        c.txtMessageSubject = QStringLiteral("Poplach – měřicí stanice");
        c.txtMessageText = QStringLiteral("Zpráva měřicí stanice");
        c.Check1 = true;
    }
};

TEST_F(MailWindow, ControlsByNameWithTheirTextsAndAMaskedPassword) {
    frm_mail* w = frm_mail::Open(st, MailForm::WindowState::Normal);
    EXPECT_EQ(w->objectName(), "frm_mail");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Nastavení odesílání E-mail"));
    // The window offers no maximise button.
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Opening the window registers it as loaded under its object name.
    EXPECT_TRUE(st.forms.IsFormLoaded(QStringLiteral("frm_mail")));
    for (const char* name : {"txtServer", "Text1", "txtUsername", "txtPassword", "txtPOPServer", "txtMailFrom",
                             "txtMessageSubject"})
        Control<QLineEdit>(name);
    // Multi-line fields are QPlainTextEdit boxes, and the status box among them is read-only.
    for (const char* name : {"txtSendTo", "txtSendTo2", "txtMessageText", "txtStatus"}) Control<QPlainTextEdit>(name);
    EXPECT_TRUE(Control<QPlainTextEdit>("txtStatus")->isReadOnly());
    EXPECT_EQ(Control<QLineEdit>("txtPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Control<QCheckBox>("chkSSL")->text(), QStringLiteral("SSL/TLS"));
    EXPECT_EQ(Control<QCheckBox>("Check1")->text(), QStringLiteral("Log aktivity"));
    QComboBox* type = Control<QComboBox>("ddlAuthenticationType");
    // There are four authentication types, None first and AUTH PLAIN last, and a fresh station
    // starts on None.
    ASSERT_EQ(type->count(), 4);
    EXPECT_EQ(type->itemText(0), "None");
    EXPECT_EQ(type->itemText(3), "AUTH PLAIN");
    EXPECT_EQ(type->currentIndex(), 0);
    EXPECT_EQ(Control<QPushButton>("Command1")->text(), QStringLiteral("&Uložit"));
    EXPECT_EQ(Control<QPushButton>("Command2")->text(), QStringLiteral("&Test Mail"));
    EXPECT_EQ(Control<QPushButton>("Command3")->text(), QStringLiteral("&Zavřít"));
    QStringList labels;
    for (QLabel* l : w->findChildren<QLabel*>()) labels << l->text();
    for (const char* text : {"Server SMTP :", "Server Port :", "Typ", "Uživatel", "Heslo", "POP3 Server", "Od",
                             "Adresát 1", "Adresát 2", "Předmět", "Text", "Stav"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
}

TEST_F(MailWindow, TheOperatorsEditsGoIntoTheSettingsAndAreSaved) {
    frm_mail::Open(st, MailForm::WindowState::Normal);
    QTest::keyClicks(Control<QLineEdit>("txtServer"), QStringLiteral("smtp.example.cz"));
    QComboBox* type = Control<QComboBox>("ddlAuthenticationType");
    // Type 1 enables the POP3 box, so typing into it is accepted.
    type->setCurrentIndex(1);
    EXPECT_TRUE(Control<QLineEdit>("txtPOPServer")->isEnabled());
    QTest::keyClicks(Control<QLineEdit>("txtPOPServer"), QStringLiteral("pop.example.cz"));
    QTest::keyClicks(Control<QLineEdit>("txtUsername"), QStringLiteral("stanice"));
    QTest::keyClicks(Control<QLineEdit>("txtPassword"), QStringLiteral("Heslo-123"));
    // Typed text reaches the settings at once, without saving.
    EXPECT_EQ(st.mail.c.txtPOPServer, QStringLiteral("pop.example.cz"));
    type->setCurrentIndex(2);  // an AUTH type empties and disables the POP3 box
    EXPECT_FALSE(Control<QLineEdit>("txtPOPServer")->isEnabled());
    EXPECT_EQ(Control<QLineEdit>("txtPOPServer")->text(), QString());
    EXPECT_TRUE(Control<QLineEdit>("txtPassword")->isEnabled());
    QTest::keyClicks(Control<QPlainTextEdit>("txtSendTo"), QStringLiteral("a@example.cz"));
    // Return in the recipient box starts a new line, which is saved and read back below as CRLF.
    QTest::keyClick(Control<QPlainTextEdit>("txtSendTo"), Qt::Key_Return);
    QTest::keyClicks(Control<QPlainTextEdit>("txtSendTo"), QStringLiteral("b@example.cz"));
    QCheckBox* ssl = Control<QCheckBox>("chkSSL");
    // The click lands near the left edge, where the box's indicator sits, so it toggles the box.
    QTest::mouseClick(ssl, Qt::LeftButton, {}, QPoint(6, ssl->height() / 2));
    QTest::mouseClick(Control<QPushButton>("Command1"), Qt::LeftButton);

    // Reads the saved file into a second station, so the checks see what reached the disk rather
    // than what is in memory.
    TempStation other;
    other.WriteFile(QStringLiteral("EMAIL.INI"), ts.ReadFile(QStringLiteral("EMAIL.INI")));
    ASSERT_EQ(LoadSaveEmailSettings(*other.station, 1), QString());
    const MailControls& c = other.station->mail.c;
    EXPECT_EQ(c.txtServer, QStringLiteral("smtp.example.cz"));
    EXPECT_EQ(c.ddlAuthenticationType, 2);
    EXPECT_EQ(c.txtUsername, QStringLiteral("stanice"));
    EXPECT_EQ(c.txtPassword, QStringLiteral("Heslo-123"));
    EXPECT_EQ(c.txtSendTo, QStringLiteral("a@example.cz\r\nb@example.cz"));
    EXPECT_TRUE(c.chkSSL);
    type->setCurrentIndex(0);  // "None" empties and disables the user name and password
    EXPECT_FALSE(Control<QLineEdit>("txtUsername")->isEnabled());
    EXPECT_EQ(Control<QLineEdit>("txtPassword")->text(), QString());

    CloseWithZavrit();
    EXPECT_EQ(frm_mail::Find(), nullptr);
    // Closing also marks the form as not loaded.
    EXPECT_FALSE(st.mail.Loaded());
}

// The alarm step opens the window minimised; the settings button opens it normal, centred,
// with every control in sight.
TEST_F(MailWindow, MinimisedForTheAlarmStepNormalAndCentredOtherwise) {
    OpenWhereTheAlarmStepAsks();
    // An alarm e-mail step asks for the window minimised.
    AlarmOf(1, "Adr1 / Ne");
    frm_mail* w = frm_mail::Find();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isMinimized());

    // Opening it normal brings back the same window, so w stays valid and is no longer minimised.
    frm_mail::Open(st, MailForm::WindowState::Normal);
    QApplication::processEvents();
    EXPECT_FALSE(w->isMinimized());
    const QRect screen = w->screen()->availableGeometry();
    // The window is centred on the screen's available area within 2 pixels.
    EXPECT_LE(std::abs(w->frameGeometry().center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(w->frameGeometry().center().y() - screen.center().y()), 2);
    // Each named, visible direct child must lie wholly inside the window's rectangle.
    for (QWidget* child : w->findChildren<QWidget*>()) {
        if (child->objectName().isEmpty() || !child->isVisibleTo(w) || child->parentWidget() != w) continue;
        const QRect r(child->mapTo(w, QPoint(0, 0)), child->size());
        EXPECT_TRUE(w->rect().contains(r)) << child->objectName().toStdString();
    }
}

// "&Zavřít" without "&Uložit": what was typed goes with the window. With no EMAIL.INI an
// alarm then has no server to send to, and the window opens empty again.
TEST_F(MailWindow, ClosingWithoutSavingLeavesWhatTheFileHolds) {
    MailTestServer typedServer;
    // The server's output is printed when it fails to start.
    ASSERT_TRUE(typedServer.Ready()) << typedServer.Output().toStdString();
    OpenWhereTheAlarmStepAsks();
    frm_mail::Open(st, MailForm::WindowState::Normal);
    QTest::keyClicks(Control<QLineEdit>("txtServer"), QStringLiteral("127.0.0.1"));
    QTest::keyClicks(Control<QLineEdit>("Text1"), QString::number(typedServer.SmtpPort()));
    QTest::keyClicks(Control<QLineEdit>("txtMailFrom"), QStringLiteral("stanice@example.cz"));
    QTest::keyClicks(Control<QPlainTextEdit>("txtSendTo"), QStringLiteral("dozor@example.cz"));
    QCheckBox* log = Control<QCheckBox>("Check1");
    // Turns on the activity log, whose E_mail.log is checked below to be absent.
    QTest::mouseClick(log, Qt::LeftButton, {}, QPoint(6, log->height() / 2));
    ASSERT_EQ(st.mail.c.txtServer, QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(st.mail.c.Check1);
    // There is no Uložit click, so nothing reaches EMAIL.INI.
    CloseWithZavrit();
    ASSERT_EQ(frm_mail::Find(), nullptr);
    ASSERT_FALSE(QFileInfo::exists(ts.File(QStringLiteral("EMAIL.INI"))));

    AlarmOf(1, "Adr1 / Ne");
    // Waits until the alarm step has no pending mail left, bounded by the 20000 passed to the
    // helper.
    RunEventsPatiently([&] { return st.mail.pending.empty(); }, 20000);
    ASSERT_TRUE(st.mail.pending.empty());
    PassOwnTime(200);  // a message on its way would be stored by now
    // No message arrived, because the typed server was never saved.
    EXPECT_TRUE(typedServer.Messages().isEmpty());
    // The failure shows in panel 1 with the SMTP error prefix. The log setting was lost as well,
    // so no E_mail.log exists.
    EXPECT_TRUE(st.status.PanelText(1).startsWith(QString::fromUtf8(SmtpErrorPrefix))) << st.status.PanelText(1).toStdString();
    EXPECT_FALSE(QFileInfo::exists(ts.File(QStringLiteral("E_mail.log"))));

    frm_mail* w = frm_mail::Find();  // the alarm step opened it again, minimised
    ASSERT_NE(w, nullptr);
    // The reopened window shows none of the values typed before the close.
    for (const char* name : {"txtServer", "Text1", "txtMailFrom"}) EXPECT_EQ(Control<QLineEdit>(name)->text(), QString()) << name;
    EXPECT_EQ(Control<QPlainTextEdit>("txtSendTo")->toPlainText(), QString());
    EXPECT_FALSE(Control<QCheckBox>("Check1")->isChecked());
}

TEST_F(MailWindow, TestMailAfterAnAdr2AlarmGoesToTheSecondRecipient) {
    MailTestServer server;
    ASSERT_TRUE(server.Ready()) << server.Output().toStdString();
    FillRealistic(server.SmtpPort());
    // Saved first, since an alarm with no EMAIL.INI has no server, as the test above shows.
    ASSERT_EQ(LoadSaveEmailSettings(st, 0), QString());
    // An alarm on an "Adr2" signal. Waiting for its message keeps it apart from the test mail
    // counted next.
    AlarmOf(2, "Adr2 / Ano");
    ASSERT_TRUE(server.WaitForMessages(1));

    frm_mail::Open(st, MailForm::WindowState::Normal);
    QTest::mouseClick(Control<QPushButton>("Command2"), Qt::LeftButton);
    ASSERT_TRUE(server.WaitForMessages(2));
    // Messages()[1] is the test mail, the second message stored.
    const QJsonObject test = server.Messages()[1];
    // The test mail goes only to txtSendTo2, not to the two addresses in txtSendTo.
    EXPECT_EQ(test["rcpt_tos"].toArray().toVariantList(), QVariantList{"havarijni.sluzba@example.cz"});
    // The alarm step leaves the message box empty behind it.
    EXPECT_EQ(test["body"].toString(), QString());
}

TEST_F(MailWindow, RendersWithRealisticSettingsAndAStatusLog) {
    FillRealistic(587);
    // The type is set before the user name and password, the order a file load uses. Type 2 keeps
    // the credentials and empties the POP3 server.
    st.mail.SetAuthenticationType(2);
    st.mail.c.txtServer = QStringLiteral("smtp.example.cz");
    st.mail.c.chkSSL = true;
    st.mail.c.txtUsername = QStringLiteral("stanice.dukovany");
    st.mail.c.txtPassword = QStringLiteral("Heslo-123");
    // Marked loaded before the window opens. With no EMAIL.INI in this station, an unloaded form
    // reopened empty in the test above.
    st.mail.SetLoaded(true);
    frm_mail* w = frm_mail::Open(st, MailForm::WindowState::Normal);
    // A sample SMTP exchange written to the status box, with "<" for server replies and ">" for
    // commands, so the picture shows a filled log.
    for (const char* line : {"< 220 smtp.example.cz ESMTP", "> EHLO stanice", "< 250-smtp.example.cz",
                             "< 250 STARTTLS", "> STARTTLS", "< 220 2.0.0 Ready to start TLS",
                             "< 235 2.7.0 Authentication successful", "> MAIL FROM:<stanice.dukovany@example.cz>",
                             "< 250 OK", "> RCPT TO:<dozor@example.cz>", "< 250 OK", "> DATA",
                             "< 354 End data with <CR><LF>.<CR><LF>", "< 250 Message accepted", "> QUIT",
                             "< 221 Bye"})
        st.mail.AppendStatus(QString::fromUtf8(line));
    QApplication::processEvents();
    // The password is shown masked, not as typed.
    EXPECT_NE(Control<QLineEdit>("txtPassword")->displayText(), QStringLiteral("Heslo-123"));
    // The picture is saved to the screens directory and must be at least 500 pixels wide.
    const QImage picture = w->grab().toImage();
    QDir().mkpath(QStringLiteral(ZOLT_SCREENS_DIR));
    EXPECT_TRUE(picture.save(QStringLiteral(ZOLT_SCREENS_DIR "/frm_mail.png")));
    EXPECT_GE(picture.width(), 500);
    // Finally, the screen helper checks that every control is shown on the window.
    screen::ExpectControlsShown(w);
}

}  // namespace
