#include "shell/ui/FormSize.h"
#include <QMdiSubWindow>

namespace formsize {

// The child window keeps its title bar and frame as contents margins around its form; the
// style sets them as soon as the window has its flags.
QSize OuterFor(const QMdiSubWindow* sub, QSize inner) { return inner.grownBy(sub->contentsMargins()); }

void Resize(QMdiSubWindow* sub, QSize inner) { sub->resize(OuterFor(sub, inner)); }

void Fix(QMdiSubWindow* sub, QSize inner) { sub->setFixedSize(OuterFor(sub, inner)); }

}  // namespace formsize
