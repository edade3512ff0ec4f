#include "shell/ui/ScreenFit.h"
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// A window the operator works in: not a menu, a tool tip or the splash, nor the main window,
// which is the screen's size already.
bool Fitted(const QWidget* w, const QWidget* main) {
    if (!w->isWindow() || w == main) return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop: return false;
    default: return !w->isMaximized() && !w->isFullScreen() && !w->isMinimized();
    }
}

// Fits each window as it shows, and once more when it is first drawn in a window manager's
// frame: the frame is known only then.
class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget* main) : QObject(main), main_(main) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            FitOnce(static_cast<QWidget*>(watched));
        } else if (event->type() == QEvent::Expose && watched->isWindowType()) {
            QWidget* w = QWidget::find(static_cast<QWindow*>(watched)->winId());
            if (w && !w->property(FramedProperty).toBool() && w->frameGeometry() != w->geometry()) {
                w->setProperty(FramedProperty, true);
                FitOnce(w);
            }
        }
        return false;
    }

private:
    void FitOnce(QWidget* w) {
        if (fitting_ || !Fitted(w, main_) || !w->isVisible()) return;
        fitting_ = true;
        screenfit::Fit(*w);
        fitting_ = false;
    }
    static constexpr const char* FramedProperty = "zoltFramedOnScreen";
    QWidget* main_;
    bool fitting_ = false;
};

}  // namespace

void KeepWindowsOnScreen(QWidget* mainWindow) { qApp->installEventFilter(new ScreenKeeper(mainWindow)); }

namespace screenfit {

void Fit(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    const QSize margins = frame.size() - window.size();
    const QSize room = area.size() - margins;
    const QSize now = window.size();
    const QSize fitted = now.boundedTo(room).expandedTo(QSize(1, 1));
    if (fitted != now) {
        // A window of fixed size takes the smaller size as its fixed size; its contents follow.
        if (window.minimumSize() == window.maximumSize()) window.setFixedSize(fitted);
        else {
            window.setMinimumSize(window.minimumSize().boundedTo(fitted));
            window.resize(fitted);
        }
    }
    const QSize outer = window.size() + margins;
    const int left = std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int top = std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    if (QPoint(left, top) != frame.topLeft()) window.move(left, top);
}

}  // namespace screenfit
