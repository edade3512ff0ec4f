/*
 * Builds the main window's fixed toolbar and gives menu items their pictures. Each of the seven
 * buttons becomes an action registered in items_ under the name accessrights::ToolbarButtonName
 * gives it, so that code which looks items up by name, such as ApplyAccessRights and the handlers
 * below, finds it like a menu item. The menu item with the same command gets the button's icon.
 * The buttons' handlers open windows, arrange them or trigger those menu items, and
 * GiveMenuPictures covers the menu items with a picture that no button shares.
 */
#include "shell/ui/MDI_hlavni.h"
#include "shell/AccessRights.h"
#include "shell/Station.h"
#include "shell/ui/ProgramPictures.h"
#include <QAction>
#include <QIcon>
#include <QStyle>
#include <QToolBar>

// The toolbar's seven buttons, and the pictures the menu items share with them.

void MDI_hlavni::BuildToolbar() {
    toolbar_ = addToolBar(QStringLiteral("Toolbar1"));
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setMovable(false);
    struct Button {
        const char* key;
        const char* tip;
        QStyle::StandardPixmap icon;
        const char* menuItem;  // the menu item showing the same picture
    };
    const Button buttons[] = {
        {"setup", "Nastavení sítě", QStyle::SP_FileDialogDetailedView, "m111"},
        {"kom", "Komunikace se sondami", QStyle::SP_DriveNetIcon, "m112"},
        {"arch", "Zobrazení archivu záznamů", QStyle::SP_DirOpenIcon, "march"},
        {"mapa", "Situační mapa systému", QStyle::SP_DesktopIcon, "mmapa"},
        {"akt", "Aktuální data sond", QStyle::SP_FileDialogListView, "mdata"},
        {"prub", "aktuální data v grafu", QStyle::SP_ArrowUp, "mdatag"},
        {"help", "Zobrazení nápovědy k programu", QStyle::SP_DialogHelpButton, "m61"},
    };
    // Each menu item named in the table must already be in items_ when this runs; its icon is
    // copied from the button's action, so the menu and the toolbar show one picture.
    for (const Button& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction* a = toolbar_->addAction(style()->standardIcon(b.icon), QString::fromUtf8(b.tip));
        a->setObjectName(accessrights::ToolbarButtonName(key));
        a->setToolTip(QString::fromUtf8(b.tip));
        a->setData(key);
        // The connects below look the actions up by literal name, so they expect the names
        // ToolbarButtonName produced here.
        items_[a->objectName()] = a;
        items_[QString::fromLatin1(b.menuItem)]->setIcon(a->icon());
    }
    // Each step of a button runs on its own: one that fails does not stop the next.
    connect(items_["Toolbar1_setup"], &QAction::triggered, this, [this] { OpenSetup(true); });
    connect(items_["Toolbar1_kom"], &QAction::triggered, this,
            [this] { ShowInNormalSize(QStringLiteral("frm_Kom"), true, OnError::Ignore); });
    // The archive is checked against the access level again when clicked, even though the action's
    // enabled state already follows the level; BringForward's error is ignored.
    connect(items_["Toolbar1_arch"], &QAction::triggered, this, [this] {
        if (Allowed("Toolbar1_arch")) BringForward(QStringLiteral("frm_Main"), OnError::Ignore);
    });
    connect(items_["Toolbar1_mapa"], &QAction::triggered, this,
            [this] { Arrange(station_.settings.WindowArrangement); });
    // These two trigger the menu items, so the button and the menu item run one and the same
    // handler.
    connect(items_["Toolbar1_akt"], &QAction::triggered, this, [this] { items_["mdata"]->trigger(); });
    connect(items_["Toolbar1_prub"], &QAction::triggered, this, [this] { items_["mdatag"]->trigger(); });
    connect(items_["Toolbar1_help"], &QAction::triggered, this, &MDI_hlavni::ShowHelp);
}

// The menu items with a picture whose command no toolbar button runs.
void MDI_hlavni::GiveMenuPictures() {
    // The pixel size of the two drawn arrangement pictures and the program icon; the style's
    // standard icons are not given a size here.
    constexpr int Size = 16;
    const std::pair<const char*, QIcon> pictures[] = {
        {"m110", style()->standardIcon(QStyle::SP_DialogYesButton)},
        {"m113", style()->standardIcon(QStyle::SP_DirHomeIcon)},
        {"m117", style()->standardIcon(QStyle::SP_DirIcon)},
        {"m115", style()->standardIcon(QStyle::SP_DialogCloseButton)},
        {"musp", QIcon(ArrangementPicture(Qt::Horizontal, Size))},
        {"musp1", QIcon(ArrangementPicture(Qt::Vertical, Size))},
        {"m63", QIcon(ProgramIcon(Size))},
    };
    // As with the toolbar's menu items, each named item must already be in items_.
    for (const auto& [item, picture] : pictures) items_[QString::fromLatin1(item)]->setIcon(picture);
}
