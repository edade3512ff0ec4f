#include "shell/ui/ChildCloseKeys.h"
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {

const QList<QKeySequence>& CloseKeys() {
    static const QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)};
    return keys;
}

// The system menu's close command is the one the desktop gave its close keys.
QAction* CloseCommand(const QMdiSubWindow* sub) {
    const QMenu* menu = sub->systemMenu();
    if (!menu) return nullptr;
    const QList<QKeySequence> desktopKeys = QKeySequence::keyBindings(QKeySequence::Close);
    for (QAction* action : menu->actions())
        if (!action->shortcuts().isEmpty() && (action->shortcuts() == desktopKeys || action->shortcuts() == CloseKeys()))
            return action;
    return nullptr;
}

}  // namespace

void GiveChildWindowsCloseKeys(QMdiArea* area) {
    // A child window takes the keys once it is the active one: only the active one gets them.
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [](QMdiSubWindow* sub) {
        if (!sub) return;
        if (QAction* close = CloseCommand(sub)) close->setShortcuts(CloseKeys());
    });
}

void GiveChildTheKeyboard(QMdiSubWindow* sub) {
    // The form's keys (Escape) reach it only when the focus is in the form: the child
    // window's frame may hold the focus itself (restored from minimised), and keys go up from
    // the focus, never down into the form.
    QWidget* form = sub->widget();
    QWidget* target = form && form->focusPolicy() != Qt::NoFocus ? form : sub;
    if (target->isAncestorOf(QApplication::focusWidget())) return;
    if (target == sub && form)
        if (QWidget* control = form->focusWidget(); control && control->isVisible()) target = control;
    target->setFocus();
}
