/*
 * Creates a form over a station, shows it and looks up its child widgets by object name; a name
 * that is not found fails the test but still returns null.
 */
#pragma once
// Opens a panel window on a station and finds its controls by their names.
#include "devices/ui/PanelListsPart.h"
#include "shell/Station.h"
#include <QAbstractButton>
#include <QListWidget>
#include <gtest/gtest.h>
#include <memory>

namespace paneltest {

template <class Form>
struct PanelWindowDriver {
    Form& Open(Station& station) {
        window = std::make_unique<Form>(station);
        window->show();
        return *window;
    }
    // T narrows the lookup, so a name bound to a widget of another class is not found.
    template <class T = QWidget>
    T* Control(const char* name) const {
        T* w = window->template findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void Click(const char* name) { Control<QAbstractButton>(name)->click(); }
    QStringList Entries(const char* list) const { return PanelListsPart::Entries(Control<QListWidget>(list)); }

    std::unique_ptr<Form> window;
};

}  // namespace paneltest
