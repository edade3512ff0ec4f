#pragma once
// The station's main window over a station whose main tick runs the real cycle against
// simulated probes: the service windows are opened the operator's way, from the menu.
#include "cycle/InfoWindowStation.h"
#include "app/ui/WindowCommands.h"
#include "shell/ui/MDI_hlavni.h"
#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace infotest {

class ServiceWindowStation : public InfoWindowStation {
protected:
    // After the probes are in place: the windows registered as the program does, the main
    // window shown, service access granted.
    void ShowMainWindow() {
        st.AccessLevel = 1;
        RegisterWindowCommands(main, st);
        main.resize(1100, 700);
        main.show();
    }
    // "Servisní okno" over the probe's row.
    void OpenServiceWindow(int slot) {
        st.displays.SelectedProbe = slot;
        main.Item(QStringLiteral("m22d"))->trigger();
        QCoreApplication::processEvents();
    }
    // The visible window of that kind in the main window's area, or none.
    template <class W>
    W* ServiceWindow() const {
        for (QMdiSubWindow* w : main.MdiArea()->subWindowList())
            if (auto* f = qobject_cast<W*>(w->widget()); f && w->isVisible()) return f;
        return nullptr;
    }
    // A control of that window by its name; a missing one fails the test.
    template <class W, class T = QWidget>
    T* ServiceControl(const QString& name) {
        W* w = ServiceWindow<W>();
        T* found = w ? w->template findChild<T*>(name) : nullptr;
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    MDI_hlavni main{st, [](int) {}};
};

}  // namespace infotest
