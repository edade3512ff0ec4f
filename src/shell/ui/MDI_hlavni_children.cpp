#include "shell/ui/MDI_hlavni.h"
#include "shell/Station.h"
#include "shell/ui/ChildCloseKeys.h"
#include "shell/ui/FormSize.h"
#include "shell/ui/KeyboardReturn.h"
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <algorithm>

// The child windows in the MDI area: found by name, brought forward, closed and arranged.

QMdiSubWindow* MDI_hlavni::SubWindow(const QString& name) const {
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (w->objectName() == name || (w->widget() && w->widget()->objectName() == name)) return w;
    return nullptr;
}

// The splash is a window of its own; every other window logic closes is a child.
void MDI_hlavni::CloseWindow(const QString& name) {
    if (name == QLatin1String("frm_Splash"))
        CloseSplash();
    else
        CloseChild(name);
}

void MDI_hlavni::CloseChild(const QString& name) {
    if (QMdiSubWindow* w = SubWindow(name)) w->close();
}

// A window a command showed takes the keyboard: the operator types into what was just opened.
// A child window does once the area made it the active one (activating it here would change
// what the area maximises); a window of its own beside the main window is activated, since
// without a window manager nobody else would.
void MDI_hlavni::GiveShownWindowTheKeyboard(const QString& name) {
    if (QMdiSubWindow* w = SubWindow(name)) {
        if (w->isVisible() && !w->isMinimized() && mdi_->activeSubWindow() == w) GiveChildTheKeyboard(w);
        return;
    }
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == name && top->isVisible() && !top->isMinimized() &&
            top->windowType() != Qt::SplashScreen) {
            GiveWindowTheKeyboard(top);
            return;
        }
}

void MDI_hlavni::BringForward(const QString& window, OnError onError) {
    Run(window, onError);
    if (QMdiSubWindow* w = SubWindow(window)) {
        if (w->isMinimized()) w->showNormal();
        w->move(0, 0);
        w->show();
        mdi_->setActiveSubWindow(w);
        // Also when it was active already: the keys go to the window brought forward.
        GiveChildTheKeyboard(w);
    }
}

QMdiSubWindow* MDI_hlavni::ShowInNormalSize(const QString& window, bool topLeft,
                                            OnError onError) {
    Run(window, onError);
    QMdiSubWindow* w = SubWindow(window);
    if (!w) return nullptr;
    w->showNormal();
    if (topLeft) w->move(0, 0);
    formsize::KeepInArea(w);
    mdi_->setActiveSubWindow(w);
    GiveChildTheKeyboard(w);
    return w;
}

void MDI_hlavni::ShowMapWindow(int group, OnError onError) {
    const QString name = QStringLiteral("frm_Mapa_%1").arg(group);
    Run(name, onError);
    if (QMdiSubWindow* w = SubWindow(name)) {
        // Shown means in front: behind the bar graph the operator would see nothing change.
        // Activated first: the area maximises a window activated while another is maximised.
        if (w->isVisible()) mdi_->setActiveSubWindow(w);
        w->showNormal();
        // A map its layout had hidden (minimised) is activated only as it shows again, and
        // is then maximised like the rest.
        if (w->isMaximized()) w->showNormal();
        // Also when it was active already: the keys go to the map shown.
        if (mdi_->activeSubWindow() == w) GiveChildTheKeyboard(w);
    }
}

void MDI_hlavni::Arrange(int arrangement) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (w->isVisible() && !w->isMinimized()) windows << w;
    if (windows.isEmpty()) return;
    if (arrangement != 1 && arrangement != 2) {
        Cascade(windows);
        return;
    }
    const QSize area = formsize::Room(mdi_);
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        if (w->isMaximized()) w->showNormal();
        if (arrangement == 1)
            w->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
        else
            w->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
        // A window that cannot shrink to its share (a fixed service window, the archive
        // query's least size) would stick out of the area with its close box out of reach.
        formsize::KeepInArea(w);
    }
}

// Each window one title bar lower and to the right of the one before, at its own size: the
// area's own cascade sizes every window to its size hint, which shrinks a form without a
// layout (the maps, the bar graph) to its title bar.
void MDI_hlavni::Cascade(const QList<QMdiSubWindow*>& windows) {
    const int step = std::max(1, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front()));
    int i = 0;
    for (QMdiSubWindow* w : windows) {
        if (w->isMaximized()) w->showNormal();
        w->move(i * step, i * step);
        ++i;
    }
}

void MDI_hlavni::UnloadArchiveWindow() {
    if (QMdiSubWindow* w = SubWindow(QStringLiteral("frm_Archiv"))) w->close();
}
