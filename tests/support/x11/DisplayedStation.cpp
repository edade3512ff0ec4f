#include "support/x11/DisplayedStation.h"
#include "support/DemoStation.h"
#include "support/TestUsers.h"
#include "support/x11/MainMenu.h"
#include "support/x11/ShownChildren.h"
#include <QDirIterator>
#include "support/PatientWait.h"
#include <QFile>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Rest limits (PatientWait): a busy machine never counts.
constexpr int WindowLimitMs = 30000;
constexpr int LogInAttempts = 3;
const char* const MainTitle = "ZOLT";
const char* const LoginTitle = "Zadej heslo";
// The login window's answer to a password it refuses, in the prompt log.
const char* const WrongPasswordText = "Neplatné heslo, zadejte znovu !";
}  // namespace

DisplayedStation::DisplayedStation(const XDisplay& display, StationUser user)
    : desktop_(display.Name()), displayName_(display.Name()), user_(std::move(user)) {}

bool DisplayedStation::Start() {
    if ((!prepared_ && !Prepare()) || !GiveFoldersToUser()) return false;
    // HOME and XDG_RUNTIME_DIR of its own: another user has neither, and Qt wants the
    // runtime folder to be the user's own.
    QMap<QString, QString> environment{{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                                       {QStringLiteral("DISPLAY"), displayName_}};
    if (!user_.Launcher().isEmpty()) {
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path());
    }
    environment.insert(extraEnvironment_);
    process_ = std::make_unique<StationProcess>(folder_.path(), logs_.filePath(QStringLiteral("prompts.log")),
                                                environment, user_.Launcher());
    if (!process_->WaitRunning()) {
        problem_ = QStringLiteral("the station did not start: ") + QString::fromLocal8Bit(process_->Errors());
        return false;
    }
    main_ = desktop_.WaitForWindow(QString::fromLatin1(MainTitle), WindowLimitMs);
    if (main_ == 0) problem_ = QStringLiteral("no main window shown");
    return main_ != 0;
}

bool DisplayedStation::Prepare() {
    if (!folder_.isValid() || !home_.isValid() || !logs_.isValid() || !PrepareDemoStation(folder_.path())) {
        problem_ = QStringLiteral("the demonstration station could not be prepared");
        return false;
    }
    QFile users(File(QStringLiteral("USERS.DEFAULT")));
    if (!users.open(QIODevice::WriteOnly) || users.write(TestDefaults()) != TestDefaults().size()) {
        problem_ = QStringLiteral("USERS.DEFAULT could not be written");
        return false;
    }
    prepared_ = true;
    return true;
}

// The prompt log stays in a folder of the test's own; the station appends to it.
bool DisplayedStation::GiveFoldersToUser() {
    QFile log(logs_.filePath(QStringLiteral("prompts.log")));
    if (!log.open(QIODevice::WriteOnly) || !GiveToUser(folder_.path()) || !GiveToUser(home_.path()) ||
        !GiveToUser(log.fileName()) || ::chmod(QFile::encodeName(logs_.path()).constData(), 0755) != 0) {
        problem_ = QStringLiteral("the folders could not be given to ") + user_.name;
        return false;
    }
    return true;
}

// Everything under `path`, `path` included, becomes the station user's.
bool DisplayedStation::GiveToUser(const QString& path) const {
    if (user_.Launcher().isEmpty()) return true;
    QStringList paths{path};
    for (QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        paths << it.next();
    for (const QString& p : paths)
        if (::lchown(QFile::encodeName(p).constData(), user_.uid, user_.gid) != 0) return false;
    return true;
}

QByteArray DisplayedStation::Prompts() const {
    QFile log(logs_.filePath(QStringLiteral("prompts.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

bool DisplayedStation::WaitForPrompt(const QByteArray& text, qsizetype from, int timeoutMs) const {
    return WaitPatiently([&] { return Prompts().mid(from).contains(text); }, timeoutMs, {}, 50);
}

bool DisplayedStation::LogIn(const QString& password) {
    const auto failed = [&](const char* step) {
        problem_ = QStringLiteral("log in: %1; shown: %2").arg(QString::fromUtf8(step), desktop_.ShownTitles().join(u'|'));
        return false;
    };
    const QImage screenBefore = desktop_.CaptureScreen();
    const XWindow login = Choose(menu::LogIn, QString::fromLatin1(LoginTitle));
    if (login == 0) return failed("no login window from the menu");
    // Typed once the window is drawn, its box then holding the keyboard. Keys a busy machine
    // still lost (no Enter reached the window) are typed again over what the box holds; a
    // password the station refused is a failure, whatever a later try does.
    desktop_.WaitUntilDrawn(login, screenBefore, WindowLimitMs);
    const qsizetype promptsBefore = Prompts().size();
    const auto refused = [&] { return Prompts().mid(promptsBefore).contains(WrongPasswordText); };
    for (int attempt = 0; attempt < LogInAttempts; ++attempt) {
        if (!desktop_.Keys(login, {QStringLiteral("ctrl+a")}) || !desktop_.Type(login, password) ||
            !desktop_.Keys(login, {QStringLiteral("Return")}))
            return failed("the password could not be typed");
        const bool gone = desktop_.WaitUntilGone(login, WindowLimitMs / LogInAttempts);
        if (refused()) return failed("the station refused the password (\"Neplatné heslo, zadejte znovu !\")");
        if (gone) return true;
    }
    return failed("the login window stays");
}

XWindow DisplayedStation::Choose(const MenuPlace& place, const QString& title) {
    if (!WaitUntilChoosable(place)) return 0;
    const QList<XWindow> shownBefore = desktop_.ShownIds();
    if (place.PopUp() && !desktop_.PopUpClick(main_, place.popUpAt, WindowLimitMs)) return 0;
    if (!desktop_.MenuKeys(main_, place.Keys(), shownBefore, WindowLimitMs)) return 0;
    return title.isEmpty() ? main_ : desktop_.WaitForWindow(title, WindowLimitMs);
}

// The device commands of "&Příkazy" can be chosen only while the cycle is paused; pausing
// drops that menu down again, at a moment of the station's own, which the walk waits to see
// before its Escape closes it.
bool DisplayedStation::ToggleCycle() {
    const QString command = QString::fromLatin1(menu::Vask.name);
    const QString commands = QStringLiteral("pri");
    const ShownChildren before = ReadShownChildren(*this);
    if (!before.items.contains(command)) {
        problem_ = QStringLiteral("the station reports no menu items");
        return false;
    }
    const bool pausing = !before.items.value(command);
    if (Choose(menu::CycleOff) == 0) {
        problem_ = QStringLiteral("\"Datový cyklus OFF\" could not be chosen");
        return false;
    }
    const auto toggled = [&](const ShownChildren& now) {
        return now.items.value(command) == pausing && (!pausing || now.menus.contains(commands));
    };
    if (!WaitForChildren(*this, toggled, WindowLimitMs)) {
        problem_ = pausing ? QStringLiteral("the cycle did not pause, or \"&Příkazy\" did not drop down again")
                           : QStringLiteral("the cycle did not go on");
        return false;
    }
    if (pausing && !desktop_.Keys(main_, {QStringLiteral("Escape")})) {
        problem_ = QStringLiteral("no Escape could be pressed");
        return false;
    }
    if (!WaitForChildren(*this, [](const ShownChildren& now) { return now.menus.isEmpty(); }, WindowLimitMs)) {
        problem_ = QStringLiteral("a menu stays open");
        return false;
    }
    return true;
}

// The keys count the items that can be chosen now: a walk begun while the station has greyed
// its menus (busy after "&Měření") would end on another item. An operator waits until the item
// can be chosen; so does the walk, where the station reports its items.
bool DisplayedStation::WaitUntilChoosable(const MenuPlace& place) {
    if (!place.name || !extraEnvironment_.contains(QStringLiteral("ZOLT_DRIVER_CHILDREN"))) return true;
    const QString name = QString::fromLatin1(place.name);
    if (WaitForChildren(*this, [&](const ShownChildren& now) { return now.items.value(name); }, WindowLimitMs)) return true;
    problem_ = QStringLiteral("the menu item %1 cannot be chosen").arg(name);
    return false;
}
