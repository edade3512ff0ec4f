#pragma once
#include <QObject>

// Whether the data cycle is paused. Many windows pause it and let it go on (the command menu,
// the set-up window, the service windows' Escape, the shared-folder copy, the filter-tape
// change); the main window's tick of "Datový cyklus OFF" and its device items show it, so a
// change from any of them is signalled. Reads and writes as a plain flag.
class PauseFlag : public QObject {
    Q_OBJECT
public:
    PauseFlag() = default;
    operator bool() const { return paused_; }
    PauseFlag& operator=(bool paused);

signals:
    void changed(bool paused);

private:
    bool paused_ = false;
};
