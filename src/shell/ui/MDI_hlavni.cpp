#include "shell/ui/MDI_hlavni.h"
#include "common/StationError.h"
#include "common/SystemErrorText.h"
#include "shell/ui/ChildCloseKeys.h"
#include "shell/ui/NextChildOnClose.h"
#include "comm/SerialPortModule.h"
#include "setup/ProbeConfigFile.h"
#include "setup/ProbeSetupLoad.h"
#include "setup/ProbeTableFill.h"
#include "shell/AccessRights.h"
#include "shell/Station.h"
#include "shell/ui/FormSize.h"
#include "shell/ui/ProgramPictures.h"
#include "shell/ui/Twips.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace {

// Items of "&Příkazy" that only make sense while the cycle is paused.
const int kCommandItems[] = {1, 2, 3, 4, 6, 8, 9, 10, 11};

QString M2(int i) { return QStringLiteral("m2(%1)").arg(i); }
}  // namespace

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
    ActivateNextChildOnClose(mdi_);
    column->addWidget(mdi_, 1);
    setCentralWidget(centre);
    BuildMenus();
    BuildToolbar();
    GiveMenuPictures();
    BuildBanner();
    column->addWidget(banner_);
    BuildStatusBar();

    // Loading the window: the command items are usable only while the cycle is paused.
    items_[M2(0)]->setChecked(false);
    for (int i : kCommandItems) items_[M2(i)]->setEnabled(false);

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

QMenu* MDI_hlavni::AddMenu(const QString& name, const QString& caption) {
    QMenu* menu = menuBar()->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    items_[name] = menu->menuAction();
    return menu;
}

QAction* MDI_hlavni::AddItem(QMenu* menu, const QString& name, const QString& caption,
                             const QString& shortcut) {
    QAction* a = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) a->setShortcut(QKeySequence(shortcut));
    items_[name] = a;
    return a;
}

void MDI_hlavni::BuildMenus() {
    QMenu* m1 = AddMenu(QStringLiteral("m1"), QStringLiteral("&Systém"));
    connect(AddItem(m1, "m110", "Log In", "Ctrl+L"), &QAction::triggered, this, [this] {
        CloseSplash();
        Run(QStringLiteral("frm_Login"));
    });
    connect(AddItem(m1, "m111", "&Nastaveníí sítě", "Ctrl+N"), &QAction::triggered, this,
            [this] { OpenSetup(false); });
    connect(AddItem(m1, "m118", "&Definice skupin"), &QAction::triggered, this, [this] {
        if (Allowed("m118")) Run(QStringLiteral("frm_skupiny"));
    });
    connect(AddItem(m1, "m112", "&Komunikace ", "Ctrl+K"), &QAction::triggered, this, [this] {
        if (Allowed("m112")) ShowInNormalSize(QStringLiteral("frm_Kom"), false);
    });
    connect(AddItem(m1, "m113", "&Uživatel a heslo", "Ctrl+U"), &QAction::triggered, this,
            [this] {
                if (Allowed("m113")) Run(QStringLiteral("frm_LogMe"));
            });
    AddItem(m1, "m114", "-");
    connect(AddItem(m1, "m117", "&Cesta k ukládání dat"), &QAction::triggered, this, [this] {
        if (Allowed("m117")) Run(QStringLiteral("frm_database"));
    });
    AddItem(m1, "m116", "-");
    connect(AddItem(m1, "m115", "Konec &programu", "Ctrl+X"), &QAction::triggered, this,
            &MDI_hlavni::ExitByMenu);

    QMenu* pri = AddMenu(QStringLiteral("pri"), QStringLiteral("&Příkazy"));
    const std::pair<int, const char*> commands[] = {
        {0, "Datový cyklus OFF"},       {1, "Identifikace NET dle IP"},
        {2, "Identifikace  RS-485 /  RS-232"}, {3, "VASK komunikace"},
        {4, "Transport dat z QN2000"},  {6, "Sonda KOB2 /KOB3"},
        {8, "Aerosoly BLY_02"},         {9, "VENTRIK průtok"},
        {10, "TEZA-10"},                {11, "QN_OJ1"}};
    const QHash<int, QString> windows{
        {1, "net_scan"},  {2, "frm_Adresy"}, {3, "frm_VASKSERVIS"}, {4, "frm_QN2000"},
        {6, "frm_KOB2"},  {8, "frm_BYL02"},  {9, "frm_VENTRIK"},    {10, "frm_TEZA10"},
        {11, "frm_QNOJ1"}};
    for (const auto& [i, caption] : commands) {
        QAction* a = AddItem(pri, M2(i), QString::fromUtf8(caption));
        if (i == 0) {
            a->setCheckable(true);
            connect(a, &QAction::triggered, this, &MDI_hlavni::TogglePause);
            continue;
        }
        const QString window = windows.value(i);
        connect(a, &QAction::triggered, this, [this, window] {
            if (!Allowed("pri") || !station_.cycle.CyclePaused) return;
            RunCommandItem(window);
        });
    }

    QMenu* arch = AddMenu(QStringLiteral("arch"), QStringLiteral("Archiv záznamů"));
    connect(AddItem(arch, "march", "Zobrazení záznamů dat", "Ctrl+Z"), &QAction::triggered, this,
            [this] { Run(QStringLiteral("frm_Main")); });
    // The test-archive generator: never shown, never enabled.
    QAction* tambo = AddItem(arch, "mTAMBO", "TAMBO");
    tambo->setVisible(false);
    tambo->setEnabled(false);
    connect(tambo, &QAction::triggered, this, [this] { Run(QStringLiteral("frm_TAMBO")); });

    QMenu* makt = AddMenu(QStringLiteral("makt"), QStringLiteral("Zobrazení dat"));
    connect(AddItem(makt, "mdata", "Aktuální data BAR", "Ctrl+D"), &QAction::triggered, this,
            [this] {
                BringForward(QStringLiteral("frm_Bargraf"));
                Arrange(station_.settings.WindowArrangement);
            });
    connect(AddItem(makt, "mdatag", "Aktuální data GRAF", "Ctrl+G"), &QAction::triggered, this,
            [this] { Run(QStringLiteral("frm_prubeh")); });
    QMenu* mmapa = makt->addMenu(QStringLiteral("Skupiny sond"));
    mmapa->setObjectName(QStringLiteral("mmapa"));
    mmapa->menuAction()->setObjectName(QStringLiteral("mmapa"));
    items_[QStringLiteral("mmapa")] = mmapa->menuAction();
    for (int g : {1, 2}) {
        QAction* a = AddItem(mmapa, QStringLiteral("sku(%1)").arg(g), QString(),
                             QStringLiteral("Ctrl+Shift+F%1").arg(g));
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, g] { ShowMapWindow(g, OnError::Banner); });
    }
    connect(AddItem(makt, "mDOLN", "DOLN", "F5"), &QAction::triggered, this, [this] {
        // The site display is a window of its own beside the main window.
        Run(QStringLiteral("frm_DOLN"));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frm_DOLN")) {
                w->showNormal();
                w->showMaximized();
                w->activateWindow();
                break;
            }
    });
    connect(AddItem(makt, "musp", "Okna zobrazení VEDLE", "Shift+F4"), &QAction::triggered,
            this, [this] {
                station_.settings.WindowArrangement = 2;
                Arrange(2);
            });
    connect(AddItem(makt, "musp1", "Okna zobrazení NAD", "Shift+F5"), &QAction::triggered,
            this, [this] {
                station_.settings.WindowArrangement = 1;
                Arrange(1);
            });

    QMenu* m6 = AddMenu(QStringLiteral("m6"), QStringLiteral("?"));
    connect(AddItem(m6, "m61", "Popis programu", "F1"), &QAction::triggered, this,
            &MDI_hlavni::ShowHelp);
    AddItem(m6, "m62", "-");
    connect(AddItem(m6, "m63", "O programu"), &QAction::triggered, this,
            [this] { Run(QStringLiteral("frm_About")); });

    // "Data": never in the menu bar; the bar graph and the maps open it over a probe.
    m2d_ = new QMenu(QStringLiteral("Data"), this);
    m2d_->setObjectName(QStringLiteral("m2d"));
    items_[QStringLiteral("m2d")] = m2d_->menuAction();
    connect(AddItem(m2d_, "m21d", "Zobraz &stav sondy"), &QAction::triggered, this, [this] {
        if (Allowed("m21d")) Run(QStringLiteral("m21d"));
    });
    connect(AddItem(m2d_, "m22d", "Servisní okno"), &QAction::triggered, this, [this] {
        if (Allowed("m22d")) Run(QStringLiteral("m22d"));
    });
    connect(AddItem(m2d_, "m23d", "Archiv záznamů"), &QAction::triggered, this,
            [this] { Run(QStringLiteral("m23d")); });
}

void MDI_hlavni::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Any resize removes a pending warning, but not the warnings of the start-up, which
    // must stay readable while the window takes its first size.
    if (startupDone_) station_.status.HideWarning();
    Arrange(station_.settings.WindowArrangement);
}

// The service and scan windows of "&Příkazy"; a failure is shown in a message box and ends
// the command.
void MDI_hlavni::RunCommandItem(const QString& window) {
    const bool clearsMonitor =
        window == QLatin1String("net_scan") || window == QLatin1String("frm_VASKSERVIS");
    if (clearsMonitor) {
        station_.comm.monitor.ClearPanes();
        QCoreApplication::processEvents();
    }
    if (window == QLatin1String("frm_Adresy"))
        ShowInNormalSize(QStringLiteral("frm_Kom"), true, OnError::MessageBox);
    if (window == QLatin1String("frm_VASKSERVIS"))
        ShowInNormalSize(QStringLiteral("frm_Kom"), false, OnError::MessageBox);
    Run(window, OnError::MessageBox);
    if (window == QLatin1String("frm_VASKSERVIS")) {
        // The monitor goes beside the module's window, 100 twips from the top and 200 to
        // the right of its width.
        QMdiSubWindow* vask = SubWindow(window);
        QMdiSubWindow* kom = SubWindow(QStringLiteral("frm_Kom"));
        if (vask && kom) kom->move(vask->width() + 200 / twips::PerPixel, 100 / twips::PerPixel);
    }
}

void MDI_hlavni::TogglePause() {
    QAction* pause = items_[M2(0)];
    // The check mark was already flipped by the click.
    if (pause->isChecked()) {
        if (!Allowed("pri")) {
            pause->setChecked(false);
            return;
        }
        CloseSerialPorts(station_);
        station_.cycle.CyclePaused = true;
        for (int i : kCommandItems) items_[M2(i)]->setEnabled(true);
        QCoreApplication::processEvents();
        // The menu drops down again, now with its items usable.
        if (QMenu* pri = findChild<QMenu*>(QStringLiteral("pri")); pri && isVisible())
            menuBar()->setActiveAction(pri->menuAction());
    } else {
        for (int i : kCommandItems) items_[M2(i)]->setEnabled(false);
        station_.comm.monitor.ClearPanes();
        QCoreApplication::processEvents();
        station_.cycle.CyclePaused = false;
    }
}

void MDI_hlavni::OpenSetup(bool closePorts) {
    if (!Allowed(closePorts ? "Toolbar1_setup" : "m111")) return;
    station_.cycle.CyclePaused = true;
    LockMainMenus(-1);
    if (closePorts) CloseSerialPorts(station_);
    // The toolbar's steps each run on their own, a failure skipped.
    const OnError onError = closePorts ? OnError::Ignore : OnError::Banner;
    Run(QStringLiteral("ImportRemoteProbeSettings"), onError);
    Run(QStringLiteral("frm_SETUP"), onError);
}

void MDI_hlavni::ShowHelp() {
    const QString manual =
        StationFolder::FindCaseInsensitive(station_.folder.Root(), QLatin1String(StationFolder::Manual));
    if (QFileInfo::exists(manual)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
        return;
    }
    // Two short tones, a high one and a low one, through the alarm's sound output; a PC
    // without a sound device stays silent.
    static const QList<Tone> missingHelpTones = {{200, 100}, {100, 100}};
    if (station_.HasSoundDevice && station_.alarmSound) station_.alarmSound->PlayTones(missingHelpTones);
}
