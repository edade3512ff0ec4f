/*
 * Tests for the login window, the users window and the password-change window, and for how the
 * main window's items follow the access level. Level 1 has the most rights and level 3 the fewest.
 * LoginFixture writes the default test users, registers the window commands and applies the
 * rights. LoginWith shows a login window on its own with a password typed in. WithModal drives the
 * windows that are run by exec(). Messages go to ts.prompt, which records them as "title|text"
 * instead of showing them.
 */
#include "shell/PasswordFile.h"
#include "shell/Station.h"
#include "shell/UserPasswords.h"
#include "shell/ui/MDI_hlavni.h"
#include "shell/ui/MyButton.h"
#include "shell/ui/frm_LogMe.h"
#include "shell/ui/frm_Login.h"
#include "support/WindowWaits.h"
#include "support/PatientWait.h"
#include "support/ShownWindows.h"
#include "app/ui/WindowCommands.h"
#include "shell/ui/frm_Password.h"
#include "support/Screens.h"
#include "support/TestUsers.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <functional>

namespace {

template <class T>
T* Find(QWidget& parent, const char* name) {
    T* w = parent.findChild<T*>(QString::fromLatin1(name));
    // A missing control is reported by its name; null is still returned.
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Runs `inside` on the modal window that `open` shows, once it is up; it then closes.
template <class Window>
void WithModal(const std::function<void()>& open, const std::function<void(Window&)>& inside) {
    // Set once inside has run, so a later tick cannot run it a second time; it is also what the
    // final wait looks at.
    bool seen = false;
    // Looks until the window is up: an exec() runs these looks inside it, and a window that is
    // shown returns at once and is up once its events have run, however late a busy machine
    // lets them run.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        // Ticks with no modal window up yet, or with one of another type, do nothing.
        auto* w = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!w || seen) return;
        seen = true;
        look.stop();
        inside(*w);
        // If inside left the window open, it is rejected so that exec() returns and open() can
        // finish.
        if (w->isVisible()) w->reject();
    });
    // Started before open(), because open() may block in exec() and only the timer's ticks run
    // inside it.
    look.start(10);
    open();
    EXPECT_TRUE(RunEventsPatiently([&] { return seen; }, 30000));
}

struct LoginFixture : ::testing::Test {
    StationWithTestDefaults ts;
    Station& st = *ts.station;
    MDI_hlavni window{st, [](int) {}};

    LoginFixture() {
        // An empty result means the users were written.
        EXPECT_EQ(WriteDefaultUsers(st), QString());
        RegisterWindowCommands(window, st);
        // Makes the items match the starting level before any test acts.
        window.ApplyAccessRights();
    }
    QAction* Item(const char* name) { return window.Item(QString::fromLatin1(name)); }

    // A login window shown on its own, the password typed into its box.
    std::unique_ptr<frm_Login> LoginWith(const QString& typed) {
        // The callback reapplies the rights, so after a login the items change at once.
        auto login = std::make_unique<frm_Login>(st, [this] { window.ApplyAccessRights(); });
        login->show();
        // Made active so that the typed keys reach the box.
        QApplication::setActiveWindow(login.get());
        QLineEdit* box = Find<QLineEdit>(*login, "txtPassword");
        box->setFocus();
        QTest::keyClicks(box, typed);
        return login;
    }
};

TEST_F(LoginFixture, ThePasswordAloneSetsTheLevel) {
    struct Case {
        const char* what;
        std::function<void(UserTable&)> prepare;
        QString typed;
        int before;
        int after;
        bool closes;
    };
    // A wrong or empty password drops to level 3 whatever the level was before, and case counts. A
    // password held by two slots gives the lower slot's level. The master password still gives
    // level 1 after every slot has changed.
    const Case cases[] = {
        {"slot 2's password", {}, kSecond, 3, 2, true},
        {"in lower case", {}, kSecond.toLower(), 1, 3, false},
        {"in upper case", {}, kSecond.toUpper(), 2, 3, false},
        {"an empty box", {}, "", 2, 3, false},
        {"one password in slots 2 and 3: the lower slot",
         [](UserTable& u) { ASSERT_TRUE(SetUserPassword(u[3], kSecond)); }, kSecond, 3, 2, true},
        {"slot 3", {}, kThird, 1, 3, true},
        {"the master password after all three changed",
         [](UserTable& u) {
             for (int s = 1; s <= 3; ++s) ASSERT_TRUE(SetUserPassword(u[s], QStringLiteral("nove-%1").arg(s)));
         },
         kMaster, 3, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The users are reloaded for each case, which undoes the previous case's prepare.
        ASSERT_EQ(LoadUsers(st), QString());
        if (c.prepare) c.prepare(st.users);
        st.AccessLevel = c.before;
        window.ApplyAccessRights();
        ts.prompt.asked.clear();
        auto login = LoginWith(c.typed);
        QLineEdit* box = Find<QLineEdit>(*login, "txtPassword");
        QTest::keyClick(box, Qt::Key_Return);  // Enter in the box is "&Ok"
        EXPECT_EQ(st.AccessLevel, c.after);
        EXPECT_EQ(login->isVisible(), !c.closes);
        // The rights follow at once, not at the next tick.
        EXPECT_EQ(Item("m113")->isEnabled(), c.after == 1);
        EXPECT_EQ(Item("m111")->isEnabled(), c.after <= 2);
        if (c.closes) {
            EXPECT_TRUE(ts.prompt.asked.isEmpty());
        } else {
            EXPECT_EQ(ts.prompt.asked, QStringList({"Přihlášení|Neplatné heslo, zadejte znovu !"}));
            EXPECT_EQ(ts.prompt.IconOf("Neplatné heslo"), Prompt::Icon::Exclamation);
            // After a refusal the typed text stays in the box and the box keeps focus, so it can
            // be corrected.
            EXPECT_EQ(box->text(), c.typed);
            EXPECT_TRUE(box->hasFocus());
        }
    }
}

TEST_F(LoginFixture, OkButtonCloseButtonAndEscape) {
    struct Case {
        const char* what;
        std::function<void(frm_Login&)> press;
        int after;
    };
    // Ok with the first user's password gives level 1. Closing or Escape from level 2 leaves level
    // 3, like a failed login.
    const Case cases[] = {
        {"&Ok", [](frm_Login& w) { QTest::mouseClick(Find<MyButton>(w, "Command1(0)"), Qt::LeftButton); }, 1},
        {"&Zavřít", [](frm_Login& w) { QTest::mouseClick(Find<MyButton>(w, "Command1(1)"), Qt::LeftButton); }, 3},
        {"Escape", [](frm_Login& w) { QTest::keyClick(Find<QLineEdit>(w, "txtPassword"), Qt::Key_Escape); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        st.AccessLevel = 2;
        auto login = LoginWith(kFirst);
        c.press(*login);
        EXPECT_EQ(st.AccessLevel, c.after);
        EXPECT_FALSE(login->isVisible());
        EXPECT_EQ(Item("m113")->isEnabled(), c.after == 1);
    }
}

TEST_F(LoginFixture, ThePasswordBoxIsMaskedSelectsAllAndTheEyeShowsIt) {
    auto login = LoginWith("tajne");
    QLineEdit* box = Find<QLineEdit>(*login, "txtPassword");
    // One asterisk is shown for each of the five characters.
    EXPECT_EQ(box->displayText(), "*****");
    EXPECT_DOUBLE_EQ(box->font().pointSizeF(), 9.75);
    box->deselect();
    Find<MyButton>(*login, "Command1(0)")->setFocus();
    // Focus is moved away and back, because the whole text is selected when the box gains focus.
    box->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(box->selectedText(), "tajne");
    QLabel* eye = Find<QLabel>(*login, "Image2");
    // The plain text is shown only while the eye is held down.
    QTest::mousePress(eye, Qt::LeftButton);
    EXPECT_EQ(box->displayText(), "tajne");
    QTest::mouseRelease(eye, Qt::LeftButton);
    EXPECT_EQ(box->displayText(), "*****");
}

// Ctrl+L, a login at each level, and then every item the rights decide.
TEST_F(LoginFixture, ThroughTheMainWindowEachLevelGetsItsItems) {
    window.show();
    ASSERT_TRUE(ActivatePatiently(window));
    const QStringList items = {"m111", "m112", "m113", "m115", "m117", "m118", "pri",
                               "m21d", "m22d", "m23d", "Toolbar1_setup", "Toolbar1_arch"};
    struct Level {
        QString password;
        int level;
        QStringList enabled;
    };
    // Level 2 loses m113, m117, pri and m22d. Level 3 keeps only m115 and m23d. The master
    // password gives every item, as level 1 does.
    const Level levels[] = {
        {kFirst, 1, items},
        {kSecond, 2, {"m111", "m112", "m115", "m118", "m21d", "m23d", "Toolbar1_setup", "Toolbar1_arch"}},
        {kThird, 3, {"m115", "m23d"}},
        {kMaster, 1, items},
    };
    for (const Level& l : levels) {
        SCOPED_TRACE(l.level);
        // The level is started away from the target so that a login that changes nothing would
        // fail the checks.
        st.AccessLevel = l.level == 3 ? 1 : 3;
        window.ApplyAccessRights();
        EXPECT_TRUE(Item("m110")->isEnabled());  // "Log In" works at every level
        ASSERT_TRUE(ActivatePatiently(window));
        // Ctrl+L opens the login window as a modal, and WithModal types into it.
        WithModal<frm_Login>([&] { QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier); },
                             [&](frm_Login& w) {
                                 QTest::keyClicks(Find<QLineEdit>(w, "txtPassword"), l.password);
                                 QTest::keyClick(Find<QLineEdit>(w, "txtPassword"), Qt::Key_Return);
                                 EXPECT_FALSE(w.isVisible());
                             });
        EXPECT_EQ(st.AccessLevel, l.level);
        for (const QString& name : items)
            EXPECT_EQ(window.Item(name)->isEnabled(), l.enabled.contains(name)) << name.toStdString();
    }
}

TEST_F(LoginFixture, ABarredItemDoesNothingByShortcutOrPopUp) {
    // Records which of the named windows get shown.
    ShownWindows shown({"frm_LogMe", "frm_SETUP", "frm_Info"});
    st.displays.SelectedProbe = 1;
    st.probes[1].Name = QStringLiteral("Brána");
    window.show();
    ASSERT_TRUE(ActivatePatiently(window));

    st.AccessLevel = 2;
    window.ApplyAccessRights();
    // Ctrl+U is barred at level 2 and Ctrl+N at level 3, so neither may open a window.
    QTest::keyClick(&window, Qt::Key_U, Qt::ControlModifier);
    st.AccessLevel = 3;
    window.ApplyAccessRights();
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    // A stale enabled state must not get through either: every command asks the rights.
    for (const char* name : {"m113", "m111", "m21d", "m22d"}) {
        Item(name)->setEnabled(true);
        Item(name)->trigger();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.Names(), QStringList());
    st.AccessLevel = 1;
    window.ApplyAccessRights();
    QTest::keyClick(&window, Qt::Key_U, Qt::ControlModifier);
    Item("m22d")->trigger();
    QCoreApplication::processEvents();
    // At level 1 Ctrl+U opens frm_LogMe and m22d opens frm_Info; no frm_SETUP may appear.
    EXPECT_EQ(shown.Names(), (QStringList{"frm_LogMe", "frm_Info"}));
}

TEST_F(LoginFixture, UnlockingTheMenusGivesBackOnlyWhatTheLevelAllows) {
    st.AccessLevel = 3;
    window.ApplyAccessRights();
    // After the lock and unlock calls, level 3 must still lack its barred items, while m110 stays
    // enabled.
    window.LockMainMenus(-1);
    window.LockMainMenus(0);
    for (const char* name : {"m111", "m112", "m113", "m117", "m118", "pri"})
        EXPECT_FALSE(Item(name)->isEnabled()) << name;
    EXPECT_TRUE(Item("m110")->isEnabled());
}

struct UserWindowFixture : LoginFixture {
    // Opens the password window by "&Změnit" and types the new password twice.
    void ChangePassword(frm_LogMe& users, const QString& typed, const QString& repeated) {
        // Command2(1) opens frm_Password. It must show the user chosen in the combo and "?" before
        // the two texts are typed and Ok is pressed.
        WithModal<frm_Password>(
            [&] { QTest::mouseClick(Find<MyButton>(users, "Command2(1)"), Qt::LeftButton); },
            [&](frm_Password& w) {
                EXPECT_EQ(Find<QLabel>(w, "Label2(0)")->text(), users.findChild<QComboBox*>("Combo1")->currentText());
                EXPECT_EQ(Find<QLabel>(w, "Label2(1)")->text(), "?");
                QTest::keyClicks(Find<QLineEdit>(w, "Text1"), typed);
                QTest::keyClicks(Find<QLineEdit>(w, "Text2"), repeated);
                QTest::mouseClick(Find<MyButton>(w, "Command1(0)"), Qt::LeftButton);
            });
    }
};

TEST_F(UserWindowFixture, ListsTheUsersAndShowsOnlyTheChosenUsersLevel) {
    st.AccessLevel = 1;
    st.users[2].Level = 7;
    frm_LogMe users(st);
    auto* combo = Find<QComboBox>(users, "Combo1");
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "PRVNI");
    EXPECT_EQ(combo->itemText(1), "DRUHÝ");
    EXPECT_EQ(combo->itemText(2), "TŘETÍ");
    EXPECT_EQ(combo->currentIndex(), 0);
    struct Case {
        int index;
        int option;
    } cases[] = {{0, 0}, {2, 2}, {1, 0}};  // slot 2's level 7 shows "Operátor"
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        combo->setCurrentIndex(c.index);
        for (int i = 0; i < 3; ++i) {
            auto* option = Find<QRadioButton>(users, QStringLiteral("Option1(%1)").arg(i).toLatin1());
            EXPECT_EQ(option->isChecked(), i == c.option) << i;
            EXPECT_EQ(option->isEnabled(), i == c.option) << i;
        }
        // The password box shows "?" rather than the password and cannot be edited.
        EXPECT_EQ(Find<QLineEdit>(users, "Text1")->text(), "?");
        EXPECT_TRUE(Find<QLineEdit>(users, "Text1")->isReadOnly());
        EXPECT_TRUE(Find<MyButton>(users, "Command2(1)")->isEnabled());
    }
    EXPECT_EQ(Find<QRadioButton>(users, "Option1(0)")->text(), "Operátor");
    // Ok writes the file. Reading it into a new station shows the level 7 stored as 1.
    QTest::mouseClick(Find<MyButton>(users, "Command2(3)"), Qt::LeftButton);
    StationWithTestDefaults again;
    again.WriteFile("PASSWORD.CFG", ts.ReadFile("PASSWORD.CFG"));
    ASSERT_EQ(LoadUsers(*again.station), QString());
    EXPECT_EQ(again.station->users[2].Level, 1);
}

TEST_F(UserWindowFixture, ANewPasswordCountsAtOnceAndIsSavedHashedByOk) {
    st.AccessLevel = 1;
    frm_LogMe users(st);
    users.show();
    Find<QComboBox>(users, "Combo1")->setCurrentIndex(1);
    ChangePassword(users, "nove-heslo", "nove-heslo");
    // The new password works in memory at once, and the old one no longer does.
    EXPECT_EQ(CheckPassword(st.users, "nove-heslo"), 2);
    EXPECT_EQ(CheckPassword(st.users, kSecond), std::nullopt);
    EXPECT_EQ(Find<QLineEdit>(users, "Text1")->text(), "?");

    QTest::mouseClick(Find<MyButton>(users, "Command2(3)"), Qt::LeftButton);
    EXPECT_FALSE(users.isVisible());
    const QByteArray file = ts.ReadFile("PASSWORD.CFG");
    // The file holds an Argon2id hash, never the plain text, and only its owner may read or write
    // it.
    EXPECT_FALSE(file.contains("nove-heslo"));
    EXPECT_TRUE(file.contains("$argon2id$"));
    EXPECT_EQ(QFileInfo(ts.File("PASSWORD.CFG")).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    StationWithTestDefaults again;
    again.WriteFile("PASSWORD.CFG", file);
    ASSERT_EQ(LoadUsers(*again.station), QString());
    EXPECT_EQ(again.station->users[2].Name, "DRUHÝ");
    EXPECT_EQ(CheckPassword(again.station->users, "nove-heslo"), 2);
    EXPECT_EQ(CheckPassword(again.station->users, kSecond), std::nullopt);
}

// Combo index 0, the default, changes slot 1's password.
TEST_F(UserWindowFixture, TheCloseBoxKeepsTheNewPasswordOnlyUntilTheUsersAreLoadedAgain) {
    st.AccessLevel = 1;
    const QByteArray before = ts.ReadFile("PASSWORD.CFG");
    {
        frm_LogMe users(st);
        users.show();
        ChangePassword(users, "docasne", "docasne");
        users.close();
    }
    // Closing without Ok leaves the file as it was, byte for byte.
    EXPECT_EQ(ts.ReadFile("PASSWORD.CFG"), before);
    EXPECT_EQ(CheckPassword(st.users, "docasne"), 1);
    ASSERT_EQ(LoadUsers(st), QString());
    // Reloading drops the unsaved password and brings back the stored one.
    EXPECT_EQ(CheckPassword(st.users, "docasne"), std::nullopt);
    EXPECT_EQ(CheckPassword(st.users, kFirst), 1);
}

TEST_F(UserWindowFixture, BelowLevelOneNothingChangesNorIsWritten) {
    st.AccessLevel = 2;
    const QByteArray before = ts.ReadFile("PASSWORD.CFG");
    // The level change in memory must not reach the file either.
    st.users[1].Level = 7;
    frm_LogMe users(st);
    // Below level 1 the change button is off, and Ok writes nothing.
    EXPECT_FALSE(Find<MyButton>(users, "Command2(1)")->isEnabled());
    QTest::mouseClick(Find<MyButton>(users, "Command2(3)"), Qt::LeftButton);
    EXPECT_EQ(ts.ReadFile("PASSWORD.CFG"), before);
}

TEST_F(UserWindowFixture, ARefusedNewPasswordChangesNothing) {
    struct Case {
        const char* what;
        QString typed, repeated;
        QString message;  // empty: accepted
    };
    // Both texts are cut to 15 characters, so "0123456789abcdefgh" and "0123456789abcdefXY" both
    // become "0123456789abcde" and match.
    const Case cases[] = {
        {"two different texts", "jedno", "druhe", "Varování|Hesla se neshodují !"},
        {"empty", "", "", "Varování|Heslo nesmí být prázdné !"},
        {"typed once only", "jedno", "", "Varování|Hesla se neshodují !"},
        {"cut at 15 characters", "0123456789abcdefgh", "0123456789abcdefXY", ""},
    };
    st.AccessLevel = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(LoadUsers(st), QString());
        ts.prompt.asked.clear();
        // The window is opened for the user named TŘETÍ, which is slot 3.
        frm_Password change(st, "TŘETÍ", "?");
        change.show();
        QTest::keyClicks(Find<QLineEdit>(change, "Text1"), c.typed);
        QTest::keyClicks(Find<QLineEdit>(change, "Text2"), c.repeated);
        QTest::mouseClick(Find<MyButton>(change, "Command1(0)"), Qt::LeftButton);
        if (c.message.isEmpty()) {
            EXPECT_FALSE(change.isVisible());
            EXPECT_EQ(CheckPassword(st.users, "0123456789abcde"), 3);
            continue;
        }
        EXPECT_EQ(ts.prompt.asked, QStringList{c.message});
        EXPECT_TRUE(change.isVisible());
        EXPECT_EQ(CheckPassword(st.users, kThird), 3);
    }
    frm_Password change(st, "TŘETÍ", "?");
    change.show();
    QTest::keyClicks(Find<QLineEdit>(change, "Text1"), "zruseno");
    QTest::keyClicks(Find<QLineEdit>(change, "Text2"), "zruseno");
    // Storno throws the typed password away.
    QTest::mouseClick(Find<MyButton>(change, "Command1(1)"), Qt::LeftButton);  // "&Storno"
    EXPECT_EQ(CheckPassword(st.users, "zruseno"), std::nullopt);
}

// Each window at its form's size, modal, centred, filled with realistic data, rendered for
// a person to look at.
TEST_F(UserWindowFixture, TheWindowsOpenAtTheirSizeCentredAndAreRendered) {
    st.AccessLevel = 1;
    frm_Login login(st, {});
    QTest::keyClicks(Find<QLineEdit>(login, "txtPassword"), "heslo12");
    frm_LogMe users(st);
    Find<QComboBox>(users, "Combo1")->setCurrentIndex(1);
    frm_Password change(st, "DRUHÝ", "?");
    QTest::keyClicks(Find<QLineEdit>(change, "Text1"), "noveheslo");
    QTest::keyClicks(Find<QLineEdit>(change, "Text2"), "noveheslo");
    struct Case {
        QDialog* window;
        const char* name;
        const char* caption;
        QSize size;
    };
    // The sizes are the form sizes divided by 15 to get pixels. For example, 4335 by 1110 gives
    // 289 by 74.
    const Case cases[] = {
        {&login, "frm_Login", "Zadej heslo", {4335 / 15, 1110 / 15}},
        {&users, "frm_LogMe", "Uživatel / Heslo", {5190 / 15, 2415 / 15}},
        {&change, "frm_Password", "Změna hesla", {4380 / 15, 2655 / 15}},
    };
    const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.window->objectName(), c.name);
        EXPECT_EQ(c.window->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(c.window->size(), c.size);
        EXPECT_TRUE(c.window->isModal());
        EXPECT_FALSE(c.window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(c.window->palette().color(QPalette::Window), QColor(Qt::white));
        EXPECT_NE(c.window->findChild<QLabel*>("MyButtonDefSkin"), nullptr);
        WithModal<QDialog>([&] { c.window->exec(); }, [&](QDialog& shown) {
            EXPECT_EQ(&shown, c.window);
            // The frame must be centred on the primary screen to within 2 pixels, counting both
            // axes together.
            EXPECT_LE((shown.frameGeometry().center() - screenCentre).manhattanLength(), 2);
        });
        c.window->show();
        // Nothing may lie outside the window or over another control.
        QList<QRect> placed;
        // Only visible direct children are checked, each against the window's rect and against
        // every child placed before it.
        for (QWidget* child : c.window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isHidden()) continue;
            EXPECT_TRUE(c.window->rect().contains(child->geometry())) << child->objectName().toStdString();
            for (const QRect& other : placed)
                EXPECT_FALSE(other.intersects(child->geometry())) << child->objectName().toStdString();
            placed << child->geometry();
        }
        EXPECT_TRUE(SaveScreen(c.window, c.name));
        screen::ExpectControlsShown(c.window);
    }
}

}  // namespace
