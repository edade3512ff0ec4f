#pragma once
#include "common/MainTimerSwitch.h"
#include "shell/LongTimer.h"
#include "shell/ui/AlarmSound.h"
#include "shell/MainTick.h"
#include "shell/ShutdownRoads.h"
#include "shell/StartupSequence.h"
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QWidget;
class Station;

// The station's application window: MDI area, menus, toolbar, status bar, warning banner
// and the main timer. Every item carries the name the station's documents give it as its
// objectName (menu items "m110", "m2(0)", "sku(1)"; toolbar buttons "Toolbar1_" + key;
// status-bar panels "StatusBar1_1" to "StatusBar1_7"; the banner "Varovani" and "Varo").
//
// Windows of other subsystems are opened through commands that those subsystems register
// (SetCommand); running a command nobody registered is reported as a failure of that
// command (banner, message box or exception, as the caller reports failures).
class MDI_hlavni : public QMainWindow, public StartupWindows, public ExitWindows, public MainTimerSwitch {
    Q_OBJECT
public:
    MDI_hlavni(Station& station, MainTick::CycleRunner runCycle, QWidget* parent = nullptr);
    ~MDI_hlavni() override;

    // What ends the program once an exit road said so; by default the event loop ends.
    void SetEndProgram(std::function<void()> end) { endProgram_ = std::move(end); }
    // Opens a window or runs a command of another subsystem, by the item's name or the
    // window's name ("frm_SETUP", "frm_Mapa_1", "frm_Splash", ...).
    void SetCommand(const QString& name, std::function<void()> command);
    // Runs a registered command for another window (a failure goes to the banner); false
    // when none is registered, which the banner reports too.
    bool RunCommand(const QString& name) { return Run(name); }
    bool HasCommand(const QString& name) const;
    // What the operator reads when a command has no window behind it.
    static QString UnregisteredCommandText(const QString& name);

    // Enables the commands that AccessLevel allows.
    void ApplyAccessRights() override;
    // -1 locks the main menus and the toolbar, 0 unlocks them; other values do nothing.
    void LockMainMenus(int lock);
    // Arranges the child windows: 0 cascade, 1 one above the other, 2 side by side.
    void Arrange(int arrangement);
    // The unload road; without the question when nobody is there to answer (SIGTERM, the
    // end of the desktop session).
    void Unload(bool ask);

    QMdiArea* MdiArea() const { return mdi_; }
    LongTimer& LongTimer1() { return longTimer1_; }
    AlarmSound& Sound() { return alarmSound_; }
    QAction* Item(const QString& name) const { return items_.value(name); }
    QMenu* PopupMenu() const { return m2d_; }
    bool Ended() const { return ended_; }

    // StartupWindows
    void ShowSplash() override;
    void CloseSplash() override;
    void ShowMainWindow() override;
    bool HasSoundDevice() override;
    QString LoadSetupForm() override;
    void ShowMap(int group) override;
    void EnableGroupMenu(int group) override;
    void ApplyWindowLayout(const WindowLayout& layout) override;
    void ArrangeWindows(int arrangement) override { Arrange(arrangement); }
    void EnableMainTimer() override;

    // ExitWindows
    void StopMainTimer() override { longTimer1_.SetEnabled(false); }

    // MainTimerSwitch
    bool MainTimerOn() const override { return longTimer1_.Enabled(); }
    void SetMainTimerOn(bool on) override { longTimer1_.SetEnabled(on); }
    void UnloadArchiveWindow() override;
    WindowLayout CurrentLayout() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Menus (MDI_hlavni_menus.cpp, MDI_hlavni_commandmenu.cpp for "&Příkazy").
    void BuildMenus();
    void BuildCommandMenu();
    QAction* AddItem(QMenu* menu, const QString& name, const QString& caption,
                     const QString& shortcut = {});
    QMenu* AddMenu(const QString& name, const QString& caption);
    void EnableCommandItems(bool enabled);
    void TogglePause();
    void ShowPause(bool paused);
    QString WhyCommandItemCannotAct() const;
    void RunCommandItem(const QString& window);
    void OpenSetup(bool closePorts);
    void ShowHelp();

    // Toolbar (MDI_hlavni_toolbar.cpp); status bar and banner (MDI_hlavni_statusbar.cpp).
    void BuildToolbar();
    void GiveMenuPictures();
    void BuildStatusBar();
    void BuildBanner();
    void RenderPanel(int panel);
    void RenderWarning();

    // Rights and what each tick refreshes (MDI_hlavni_rights.cpp).
    bool Allowed(const QString& name) const;
    void RefreshEverySecond();
    void SyncGroupMenu();

    // Registered commands (MDI_hlavni_commands.cpp).
    // How a command reports a failure of what it runs: the start-up's steps pass it on to
    // the start-up's handler; "&Příkazy" shows it in a message box; the toolbar skips it;
    // the other menu items show it in the banner.
    enum class OnError { Propagate, Banner, MessageBox, Ignore };
    // A registered command; false when none.
    bool Run(const QString& name, OnError onError = OnError::Banner);
    void ReportCommandFailure(const QString& text, OnError onError);

    // Exit roads (MDI_hlavni_exit.cpp).
    void ExitByMenu();
    void EndProgram();
    bool EndUnderWay() const;

    // Child windows (MDI_hlavni_children.cpp).
    void Cascade(const QList<QMdiSubWindow*>& windows);
    void GiveShownWindowTheKeyboard(const QString& name);
    // Restored when minimised, moved to the top left, shown and given the focus.
    void BringForward(const QString& window, OnError onError = OnError::Banner);
    // Shown in normal size (from minimised or maximised) and given the focus.
    QMdiSubWindow* ShowInNormalSize(const QString& window, bool topLeft,
                                    OnError onError = OnError::Banner);
    void ShowMapWindow(int group, OnError onError);
    QMdiSubWindow* SubWindow(const QString& name) const;
    void CloseChild(const QString& name);
    // Closes a window by name when it is open, the splash included.
    void CloseWindow(const QString& name);

    // Window layout (MDI_hlavni_layout.cpp).
    void ApplyMainPlacement(const WindowLayout& layout);

    Station& station_;
    QMdiArea* mdi_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QMenu* m2d_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* bannerText_ = nullptr;
    std::array<QLabel*, 8> panels_{};
    QHash<QString, QAction*> items_;
    QHash<QString, std::function<void()>> commands_;
    AlarmSound alarmSound_;
    LongTimer longTimer1_;
    MainTick tick_;
    std::function<void()> endProgram_;
    bool startupDone_ = false;
    // Set while the setup window is open: the rights of every tick must not undo the lock,
    // or a second setup command would import settings over the open grid's edits.
    bool menusLocked_ = false;
    bool ended_ = false;
};
