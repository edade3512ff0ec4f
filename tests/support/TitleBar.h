#pragma once
#include <QMdiSubWindow>
#include <QRect>
#include <QStyle>
#include <QStyleOptionTitleBar>

// Where a child window's close box is in its title bar, in the window's own pixels, as the
// style lays the title bar out for the window's flags; empty when the title bar has none.
// Header only: the window driver preloaded into the station uses it too.
inline QRect CloseBox(QMdiSubWindow* sub) {
    QStyleOptionTitleBar bar;
    bar.initFrom(sub);
    bar.subControls = QStyle::SC_All;
    bar.titleBarFlags = sub->windowFlags();
    bar.titleBarState = sub->windowState();
    bar.rect = QRect(0, 0, sub->width(), sub->contentsMargins().top());
    return sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarCloseButton, sub);
}
