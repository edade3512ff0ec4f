#include "shell/ui/MDI_hlavni.h"
#include "shell/Station.h"
#include "shell/ui/ChildCloseKeys.h"
#include "shell/ui/KeyboardReturn.h"
#include "shell/ui/ScreenFit.h"
#include "shell/ui/NextShownChild.h"
#include <QAction>
#include <QMdiArea>
#include <QVBoxLayout>

// The window's parts are built and wired here; each part's own work is in the file named for
// it (MDI_hlavni_menus.cpp, MDI_hlavni_children.cpp, ...).

MDI_hlavni::MDI_hlavni(Station& station, MainTick::CycleRunner runCycle, QWidget* parent)
    : QMainWindow(parent), station_(station),
      tick_(station, std::move(runCycle), [this] { RefreshEverySecond(); }) {
    setObjectName(QStringLiteral("MDI_hlavni"));
    setWindowTitle(QStringLiteral("ZOLT"));
    // The MDI area with the warning banner below it, just above the status bar.
    auto* centre = new QWidget(this);
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    mdi_ = new QMdiArea(centre);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    // A child window larger than the area is reached by scrolling: its title bar boxes and
    // buttons stay within the operator's reach on a small screen, and no child sets the
    // main window's least size (which, with no window manager, widened it past the screen).
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    GiveChildWindowsCloseKeys(mdi_);
    HandKeysToNextShownChild(mdi_);
    ReturnKeyboardToMainWindow(this);
    KeepWindowsOnScreen(this);
    column->addWidget(mdi_, 1);
    setCentralWidget(centre);
    BuildMenus();
    BuildToolbar();
    GiveMenuPictures();
    BuildBanner();
    column->addWidget(banner_);
    BuildStatusBar();

    // Loading the window: the command items are usable only while the cycle is paused.
    ShowPause(station_.cycle.CyclePaused);

    longTimer1_.setObjectName(QStringLiteral("LongTimer1"));
    longTimer1_.SetInterval(1000);
    longTimer1_.AlignTo(&station_.clock);
    connect(&longTimer1_, &LongTimer::Timer, this, [this] { tick_.Tick(); });

    connect(&station_.status, &StatusModel::panelChanged, this, &MDI_hlavni::RenderPanel);
    connect(&station_.status, &StatusModel::warningChanged, this, &MDI_hlavni::RenderWarning);
    station_.forms.Loaded(objectName());
    station_.mainTimer = this;
    station_.alarmSound = &alarmSound_;
    // The information window opens the service window of its probe afresh and closes them
    // all, by name.
    station_.displays.ReopenWindow = [this](const QString& name) {
        CloseChild(name);
        Run(name);
    };
    station_.displays.CloseWindow = [this](const QString& name) { CloseWindow(name); };
}

MDI_hlavni::~MDI_hlavni() {
    if (station_.mainTimer == this) station_.mainTimer = nullptr;
    if (station_.alarmSound == &alarmSound_) station_.alarmSound = nullptr;
    station_.forms.Unloaded(objectName());
    station_.displays.ReopenWindow = nullptr;
    station_.displays.CloseWindow = nullptr;
}

void MDI_hlavni::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Any resize removes a pending warning, but not the warnings of the start-up, which
    // must stay readable while the window takes its first size.
    if (startupDone_) station_.status.HideWarning();
    Arrange(station_.settings.WindowArrangement);
}
