/*
 * Puts forms into an MDI area as fixed-size child windows, or brings back an open one, found by
 * its form's objectName.
 */
#include "shell/ui/FixedChildWindow.h"
#include "shell/ui/Twips.h"
#include <QMdiArea>
#include <QMdiSubWindow>

QMdiSubWindow* BringChildForward(QMdiArea* area, const QString& name) {
    // With two forms of the same name, the first in the area's list is taken.
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->widget() && w->widget()->objectName() == name) {
            w->showNormal();
            w->setFocus();
            return w;
        }
    return nullptr;
}

QMdiSubWindow* ShowFixedChild(QMdiArea* area, QWidget* form, int leftTwips, int topTwips) {
    QMdiSubWindow* sub = area->addSubWindow(form, Qt::SubWindow | Qt::MSWindowsFixedSizeDialogHint |
                                                      Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->adjustSize();
    // adjustSize first fits the window to its form, so that the fixed size holds the whole form.
    sub->setFixedSize(sub->sizeHint());
    // 1500 twips, for example, place the window 100 pixels in.
    sub->move(twips::RoundedPx(leftTwips), twips::RoundedPx(topTwips));
    sub->show();
    return sub;
}
