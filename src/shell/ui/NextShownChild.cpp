#include "shell/ui/NextShownChild.h"
#include "shell/ui/ChildCloseKeys.h"
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace {

bool Workable(const QMdiSubWindow* sub) { return sub && sub->isVisible() && !sub->isMinimized(); }

// The child last activated before `gone` that is shown and not put away; none when no such is left.
QMdiSubWindow* NextInActivationOrder(const QMdiArea* area, const QMdiSubWindow* gone) {
    const QList<QMdiSubWindow*> order = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (*it != gone && Workable(*it)) return *it;
    return nullptr;
}

// Watches the active child: once it closes (hidden or deleted) or is minimised, the next one in
// the activation order is activated, after the close is done (a refused close leaves it shown).
class HandOnWhenPutAway final : public QObject {
public:
    explicit HandOnWhenPutAway(QMdiArea* area) : QObject(area), area_(area) {
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            if (!sub) return;
            last_ = sub;
            sub->installEventFilter(this);  // once: installing again moves it, never doubles it
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == last_ && (type == QEvent::Close || type == QEvent::Hide || type == QEvent::WindowStateChange))
            QTimer::singleShot(0, this, [this, closed = QPointer<QMdiSubWindow>(last_.data())] { HandOn(closed); });
        return false;
    }

private:
    void HandOn(const QPointer<QMdiSubWindow>& closed) {
        // The main window going away hides every child: nobody works in them then.
        if (!area_->isVisible()) return;
        if (Workable(closed)) return;  // neither closed nor put away after all
        QMdiSubWindow* active = area_->activeSubWindow();
        if (active && active != closed && Workable(active)) return;  // the operator went on elsewhere
        if (QMdiSubWindow* next = NextInActivationOrder(area_, closed)) {
            area_->setActiveSubWindow(next);
            GiveChildTheKeyboard(next);
            return;
        }
        // Nothing shown is left: a minimised child keeps neither the activation nor the keyboard.
        if (!active) return;
        area_->setActiveSubWindow(nullptr);
        if (active->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == active)
            area_->setFocus();
    }

    QMdiArea* area_;
    QPointer<QMdiSubWindow> last_;
};

}  // namespace

void HandKeysToNextShownChild(QMdiArea* area) { new HandOnWhenPutAway(area); }
