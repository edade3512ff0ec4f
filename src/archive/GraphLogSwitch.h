#pragma once
#include <QObject>

// The logarithmic value-axis switch that the archive chart, the radon spectrum and the live
// trend share. Any of them may change it while the others' windows are open, so it tells
// them: a window that shows the switch follows it instead of showing its own old state.
// It reads and assigns as the bool it is.
class GraphLogSwitch : public QObject {
    Q_OBJECT
public:
    operator bool() const { return on_; }
    GraphLogSwitch& operator=(bool on) {
        Set(on);
        return *this;
    }
    void Set(bool on) {
        if (on == on_) return;
        on_ = on;
        emit changed(on_);
    }
    void Flip() { Set(!on_); }

signals:
    void changed(bool on);

private:
    bool on_ = false;
};
