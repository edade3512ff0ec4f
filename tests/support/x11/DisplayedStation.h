#pragma once
#include "support/StationProcess.h"
#include "support/x11/MainMenu.h"
#include "support/x11/StationUser.h"
#include "support/x11/XDesktop.h"
#include "support/x11/XDisplay.h"
#include <QTemporaryDir>
#include <memory>

// The real station program with its real main window on an X display, started as `user` on
// a fresh copy of the demonstration station (the run command's), which also holds the test
// users (support/TestUsers.h). Its questions go to the prompt log and are answered No, as in
// every unattended run; it is stopped with SIGTERM.
class DisplayedStation {
public:
    DisplayedStation(const XDisplay& display, StationUser user);
    // Copies the demonstration station and the test users into a fresh folder; a test may
    // change its files (File()) before Start(). False with Problem() saying why.
    bool Prepare();
    // An environment variable the program is started with besides its own (before Start()).
    void AddEnvironment(const QString& name, const QString& value) { extraEnvironment_.insert(name, value); }
    // A folder the program's user may write into, for files the program leaves for the test.
    QString UserFolder() const { return home_.path(); }
    // Prepares the folder unless done, gives it to the user, starts the program and waits
    // until its main window is shown. False with Problem() saying why.
    bool Start();
    QString Problem() const { return problem_; }

    const XDesktop& Desktop() const { return desktop_; }
    XWindow MainWindow() const { return main_; }
    StationProcess& Process() { return *process_; }
    QString File(const QString& name) const { return folder_.filePath(name); }
    QByteArray Prompts() const;  // every message and question so far
    // Waits until a message or question holding `text` is logged after the first `from` bytes
    // of the prompt log, at most until the test's processes rested timeoutMs (PatientWait).
    bool WaitForPrompt(const QByteArray& text, qsizetype from = 0, int timeoutMs = 5000) const;

    // "Systém" > "Log In", the password typed and Enter: true once the login window came
    // and went; false with Problem() saying which step failed.
    bool LogIn(const QString& password);
    // Chooses the menu item by keys, once it can be chosen where the station reports its items,
    // and returns once the item has acted; when `title` is given, waits for that window.
    XWindow Choose(const MenuPlace& place, const QString& title = {});
    // "Datový cyklus OFF" chosen, and the "&Příkazy" menu that pausing drops down again closed:
    // true once the station reports the cycle paused (or going again) and no menu open; false
    // with Problem() saying which step failed. Needs the station's child-window report.
    bool ToggleCycle();

private:
    bool WaitUntilChoosable(const MenuPlace& place);
    bool GiveFoldersToUser();
    bool GiveToUser(const QString& path) const;

    XDesktop desktop_;
    QString displayName_;
    StationUser user_;
    QTemporaryDir folder_, home_, logs_;
    std::unique_ptr<StationProcess> process_;
    XWindow main_ = 0;
    QMap<QString, QString> extraEnvironment_;
    bool prepared_ = false;
    QString problem_;
};
