#pragma once
#include <QMdiSubWindow>
#include <QRect>
#include <QStyle>
#include <QStyleOptionTitleBar>

// Where a box of a child window's title bar is (SC_TitleBarCloseButton, SC_TitleBarMaxButton),
// in the window's own pixels, as the style lays the title bar out for the window's flags;
// empty when the title bar has none. Header only: the window driver preloaded into the
// station uses it too.
inline QRect TitleBarBox(QMdiSubWindow* sub, QStyle::SubControl box) {
    QStyleOptionTitleBar bar;
    bar.initFrom(sub);
    bar.subControls = QStyle::SC_All;
    bar.titleBarFlags = sub->windowFlags();
    bar.titleBarState = sub->windowState();
    bar.rect = QRect(0, 0, sub->width(), sub->contentsMargins().top());
    return sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, box, sub);
}

inline QRect CloseBox(QMdiSubWindow* sub) { return TitleBarBox(sub, QStyle::SC_TitleBarCloseButton); }
