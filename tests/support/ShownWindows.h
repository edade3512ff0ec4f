#pragma once
// Notes every window that is shown while it lives, by its objectName, as the operator would
// see it come up; a modal window is closed again once it waits, so that the step that opened
// it returns. Tests use it with the program's real window commands instead of stand-ins.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class ShownWindows : public QObject {
public:
    explicit ShownWindows(QStringList watched) : watched_(std::move(watched)) {
        qApp->installEventFilter(this);
    }
    ~ShownWindows() override { qApp->removeEventFilter(this); }

    const QStringList& Names() const { return shown_; }
    int Count(const QString& name) const { return int(shown_.count(name)); }
    void Clear() { shown_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !watched_.contains(w->objectName()) || recent_.contains(w)) return false;
        // A window's show reaches its children too: each window is noted once per showing.
        recent_.insert(w);
        shown_ << w->objectName();
        QPointer<QWidget> guard(w);
        QTimer::singleShot(0, this, [this, w, guard] {
            recent_.remove(w);
            if (!guard) return;
            if (auto* dialog = qobject_cast<QDialog*>(guard.data()); dialog && dialog->isModal())
                dialog->reject();
        });
        return false;
    }

private:
    QStringList watched_;
    QStringList shown_;
    QSet<QWidget*> recent_;
};
