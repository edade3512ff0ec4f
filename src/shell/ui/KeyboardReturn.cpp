#include "shell/ui/KeyboardReturn.h"
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// A window that may hold the keyboard: not a menu, a tool tip or the splash.
bool TakesKeyboard(const QWidget* w) {
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen: return false;
    default: return true;
    }
}

class KeyboardReturn : public QObject {
public:
    explicit KeyboardReturn(QWidget* main) : QObject(main), main_(main) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowActivate) lastActive_ = w;
        if (event->type() != QEvent::Hide || w == main_ || !TakesKeyboard(w)) return false;
        // Only a window the operator was in: a window closing on its own while the operator
        // works in another program takes nothing from it. A window hidden has given up being
        // the active one before it hears of its hiding: the last one activated, while the
        // station still has the keyboard, is the one the operator was in.
        const bool held = QApplication::activeWindow() == w ||
                          (lastActive_ == w && QGuiApplication::applicationState() == Qt::ApplicationActive);
        if (!w->isModal() && !held) return false;
        // Once the hide is over: a modal window still open (the one that asked a question)
        // is then known.
        QTimer::singleShot(0, this, [this] {
            // A menu of the station's already open has the keyboard where the operator went
            // on: moving it to a window would close that menu under the operator's hand.
            if (QApplication::activePopupWidget()) return;
            QWidget* next = QApplication::activeModalWidget();
            if (!next) next = main_;
            if (next && next->isVisible() && !next->isMinimized()) GiveWindowTheKeyboard(next);
        });
        return false;
    }

private:
    QPointer<QWidget> main_;
    QPointer<QWidget> lastActive_;
};

}  // namespace

void ReturnKeyboardToMainWindow(QWidget* mainWindow) {
    qApp->installEventFilter(new KeyboardReturn(mainWindow));
}

void GiveWindowTheKeyboard(QWidget* window) {
    window->activateWindow();
    // The focus it had stays (a child window's box); a window that had none takes it itself.
    if (!window->focusWidget()) window->setFocus();
}
