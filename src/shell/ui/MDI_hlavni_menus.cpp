/*
 * Builds the menu bar, the "Skupiny sond" submenu and the "Data" pop-up, and wires each item to a
 * registered command through Run, mostly behind an Allowed check on the item's own name. AddMenu
 * and AddItem file every menu action and item in items_ under its objectName, which is how Item()
 * and the rest of the window reach them later. Menus appear in the bar in the order BuildMenus
 * adds them. OpenSetup is shared by the "m111" item and the toolbar, which differ in the right
 * checked, the serial ports and how failures are reported.
 */
#include "shell/ui/MDI_hlavni.h"
#include "comm/SerialPortModule.h"
#include "shell/AccessRights.h"
#include "shell/Station.h"
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

// The menu bar and the "Data" pop-up menu, with the commands behind their items that the
// toolbar shares.

QMenu* MDI_hlavni::AddMenu(const QString& name, const QString& caption) {
    // The menu and its menu action both carry the name, and items_ holds the action, so Item("m1")
    // gives the action that stands for the whole menu.
    QMenu* menu = menuBar()->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    items_[name] = menu->menuAction();
    return menu;
}

QAction* MDI_hlavni::AddItem(QMenu* menu, const QString& name, const QString& caption,
                             const QString& shortcut) {
    // A caption of "-" makes a separator, which is still named and filed, so "m114" or "m62" finds
    // the separator.
    QAction* a = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) a->setShortcut(QKeySequence(shortcut));
    // A name added twice keeps only the later action in items_.
    items_[name] = a;
    return a;
}

void MDI_hlavni::BuildMenus() {
    QMenu* m1 = AddMenu(QStringLiteral("m1"), QStringLiteral("&Systém"));
    // No Allowed check here: logging in works at any access level.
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

    // Called here so that "&Příkazy" comes right after "&Systém" in the bar.
    BuildCommandMenu();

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
                // Arrange takes only visible, unminimised windows, so the bar graph just brought
                // forward joins the arrangement.
                Arrange(station_.settings.WindowArrangement);
            });
    connect(AddItem(makt, "mdatag", "Aktuální data GRAF", "Ctrl+G"), &QAction::triggered, this,
            [this] { Run(QStringLiteral("frm_prubeh")); });
    // Built with addMenu on "makt" rather than AddMenu, which would put it in the menu bar, so it
    // is filed in items_ by hand.
    QMenu* mmapa = makt->addMenu(QStringLiteral("Skupiny sond"));
    mmapa->setObjectName(QStringLiteral("mmapa"));
    mmapa->menuAction()->setObjectName(QStringLiteral("mmapa"));
    items_[QStringLiteral("mmapa")] = mmapa->menuAction();
    for (int g : {1, 2}) {
        // No caption here; the shortcuts come out as Ctrl+Shift+F1 for group 1 and Ctrl+Shift+F2
        // for group 2.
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
                // showNormal comes first so that a minimised display is restored before it is
                // maximised.
                w->showNormal();
                w->showMaximized();
                w->activateWindow();
                break;
            }
    });
    connect(AddItem(makt, "musp", "Okna zobrazení VEDLE", "Shift+F4"), &QAction::triggered,
            this, [this] {
                // Stored in the settings as well, so that later resizes, which call Arrange with
                // the setting, and CurrentLayout keep the choice.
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
    // Unlike the two items above, the archive item has no rights check.
    connect(AddItem(m2d_, "m23d", "Archiv záznamů"), &QAction::triggered, this,
            [this] { Run(QStringLiteral("m23d")); });
}

void MDI_hlavni::OpenSetup(bool closePorts) {
    // The toolbar road is checked against its button's right, the menu road against the item's.
    if (!Allowed(closePorts ? "Toolbar1_setup" : "m111")) return;
    // The cycle is paused and the main menus locked before anything is imported, so the setup runs
    // with no data cycle and no second setup command can start.
    station_.cycle.CyclePaused = true;
    LockMainMenus(-1);
    if (closePorts) CloseSerialPorts(station_);
    // The toolbar's steps each run on their own, a failure skipped.
    const OnError onError = closePorts ? OnError::Ignore : OnError::Banner;
    // Each step is reported on its own and Run only throws for Propagate, so a failed import still
    // leaves the setup window to open. Under Ignore, a command nobody registered still reaches the
    // banner.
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
    // alarmSound is null once the main window is gone, because its destructor clears the pointer.
    if (station_.HasSoundDevice && station_.alarmSound) station_.alarmSound->PlayTones(missingHelpTones);
}
