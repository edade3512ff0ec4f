#pragma once
#include "shell/Station.h"
#include <QObject>
#include <QWidget>

// Makes a window known by its objectName ("frm_DOLN") to IsFormLoaded for as long as it
// exists. Call it once the window has its name.
inline void TrackForm(Station& station, QWidget* form) {
    const QString name = form->objectName();
    station.forms.Loaded(name);
    QObject::connect(form, &QObject::destroyed, [&station, name] { station.forms.Unloaded(name); });
}
