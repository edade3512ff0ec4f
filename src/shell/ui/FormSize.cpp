#include "shell/ui/FormSize.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

namespace formsize {

// The child window keeps its title bar and frame as contents margins around its form; the
// style sets them as soon as the window has its flags.
QSize OuterFor(const QMdiSubWindow* sub, QSize inner) { return inner.grownBy(sub->contentsMargins()); }

void Resize(QMdiSubWindow* sub, QSize inner) { sub->resize(OuterFor(sub, inner)); }

void Fix(QMdiSubWindow* sub, QSize inner) { sub->setFixedSize(OuterFor(sub, inner)); }

QSize Room(const QMdiArea* area) { return area->maximumViewportSize(); }

void KeepInArea(QMdiSubWindow* sub) {
    const QMdiArea* area = sub->mdiArea();
    if (!area || sub->isMaximized() || sub->isMinimized()) return;
    const QSize room = Room(area);
    const int x = std::clamp(sub->x(), 0, std::max(0, room.width() - sub->width()));
    const int y = std::clamp(sub->y(), 0, std::max(0, room.height() - sub->height()));
    sub->move(x, y);
}

}  // namespace formsize
