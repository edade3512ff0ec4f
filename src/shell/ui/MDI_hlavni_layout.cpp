#include "shell/ui/MDI_hlavni.h"
#include "shell/Station.h"
#include "shell/ui/Twips.h"
#include <QMdiSubWindow>

// The window layout kept in "ZOLT.INI": the main window's state and place, and the states of
// the bar graph and the two maps.

namespace {
int WindowStateCode(Qt::WindowStates s) {
    if (s & Qt::WindowMinimized) return 1;
    if (s & Qt::WindowMaximized) return 2;
    return 0;
}

Qt::WindowStates WindowStateOf(int code) {
    switch (code) {
    case 1: return Qt::WindowMinimized;
    case 2: return Qt::WindowMaximized;
    default: return Qt::WindowNoState;
    }
}

// Only the minimised and maximised flags change. The area takes any other change of a
// child's state, such as losing its active flag, for a restore to the normal size it
// remembered from its last minimise or maximise, and a child never minimised nor maximised
// remembers none: it would shrink to its title bar.
void SetChildWindowState(QMdiSubWindow* w, int code) {
    const Qt::WindowStates kept = w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    w->setWindowState(kept | WindowStateOf(code));
}
}  // namespace

// Each of the four values is applied on its own: one the file could not give leaves its
// coordinate as the window has it, not the other three. A minimised or maximised window is
// neither moved nor sized.
void MDI_hlavni::ApplyMainPlacement(const WindowLayout& layout) {
    if (isMaximized() || isMinimized()) return;
    QRect g = geometry();
    const auto px = [](float value) { return int(value / twips::PerPixel); };
    if (layout.MainLeft) g.moveLeft(px(*layout.MainLeft));
    if (layout.MainTop) g.moveTop(px(*layout.MainTop));
    if (layout.MainWidth) g.setWidth(px(*layout.MainWidth));
    if (layout.MainHeight) g.setHeight(px(*layout.MainHeight));
    if (g != geometry()) setGeometry(g);
}

void MDI_hlavni::ApplyWindowLayout(const WindowLayout& layout) {
    if (layout.MainWindowState) {
        const Qt::WindowStates s = WindowStateOf(*layout.MainWindowState);
        if (s == Qt::WindowMaximized) showMaximized();
        else if (s == Qt::WindowMinimized) showMinimized();
        else showNormal();
    }
    ApplyMainPlacement(layout);
    const std::pair<const char*, std::optional<int>> children[] = {
        {"frm_Bargraf", layout.BarGraphWindowState},
        {"frm_Mapa_1", layout.Map1WindowState},
        {"frm_Mapa_2", layout.Map2WindowState}};
    for (const auto& [name, state] : children) {
        if (!state) continue;
        // Setting the state of a window that is not open opens it.
        if (!SubWindow(QString::fromLatin1(name))) Run(QString::fromLatin1(name), OnError::Propagate);
        if (QMdiSubWindow* w = SubWindow(QString::fromLatin1(name)))
            SetChildWindowState(w, *state);
    }
}

WindowLayout MDI_hlavni::CurrentLayout() {
    WindowLayout layout;
    layout.MainWindowState = WindowStateCode(windowState());
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    layout.MainTop = float(g.top()) * twips::PerPixel;
    layout.MainLeft = float(g.left()) * twips::PerPixel;
    layout.MainWidth = float(g.width()) * twips::PerPixel;
    layout.MainHeight = float(g.height()) * twips::PerPixel;
    if (QMdiSubWindow* w = SubWindow(QStringLiteral("frm_Bargraf")))
        layout.BarGraphWindowState = WindowStateCode(w->windowState());
    if (QMdiSubWindow* w = SubWindow(QStringLiteral("frm_Mapa_1")))
        layout.Map1WindowState = WindowStateCode(w->windowState());
    if (QMdiSubWindow* w = SubWindow(QStringLiteral("frm_Mapa_2")))
        layout.Map2WindowState = WindowStateCode(w->windowState());
    layout.WindowArrangement = station_.settings.WindowArrangement;
    return layout;
}
