#include "shell/ui/MDI_hlavni.h"
#include "shell/AccessRights.h"
#include "shell/Station.h"
#include <QAction>
#include <QToolBar>

// What the operator may use: the items the access level allows, the lock while the setup
// window is open, and the group items as the groups have them, refreshed every second.

bool MDI_hlavni::Allowed(const QString& name) const {
    return accessrights::Allows(station_.AccessLevel, name);
}

void MDI_hlavni::ApplyAccessRights() {
    for (const accessrights::ItemState& item :
         accessrights::ItemsFor(station_.AccessLevel, menusLocked_))
        if (QAction* a = items_.value(item.name)) a->setEnabled(item.enabled);
}

void MDI_hlavni::LockMainMenus(int lock) {
    const std::optional<bool> enabled = menulock::EnabledStateFor(lock);
    if (!enabled) return;
    menusLocked_ = !*enabled;
    for (const QString& name : menulock::Targets()) {
        if (name == QLatin1String("Toolbar1"))
            toolbar_->setEnabled(*enabled);
        else if (QAction* a = items_.value(name))
            a->setEnabled(*enabled);
    }
    // Unlocking gives back only what the level allows, not every locked item.
    if (*enabled) ApplyAccessRights();
}

void MDI_hlavni::RefreshEverySecond() {
    ApplyAccessRights();
    SyncGroupMenu();
}

void MDI_hlavni::SyncGroupMenu() {
    for (int g : {1, 2}) {
        QAction* a = items_.value(QStringLiteral("sku(%1)").arg(g));
        a->setText(station_.groups.MenuCaption[size_t(g)]);
        a->setEnabled(station_.groups.MenuEnabled[size_t(g)]);
    }
}

void MDI_hlavni::EnableGroupMenu(int group) {
    station_.groups.MenuEnabled[size_t(group)] = true;
    SyncGroupMenu();
}
