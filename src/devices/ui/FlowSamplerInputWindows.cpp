/*
 * Opens three MDI child forms by name, one instance each: Open looks for a frame whose widget has
 * the name and brings it forward, or else builds the form, names the frame, lets it be deleted on
 * close, fixes its size from twips and moves it to the form's place. RegisterWindows binds each
 * name to its opener in the main window's commands.
 */
#include "devices/ui/FlowSamplerInputWindows.h"

#include "devices/ui/frm_QNOJ1.h"
#include "devices/ui/frm_TEZA10.h"
#include "devices/ui/frm_VENTRIK.h"
#include "shell/ui/FormSize.h"
#include "shell/ui/MDI_hlavni.h"
#include "shell/ui/Twips.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace flowsamplerinput {

namespace {

// Matches on the child widget's object name, not the frame's; a frame with no widget is skipped.
QMdiSubWindow* Existing(QMdiArea* area, const QString& name) {
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == name) return sub;
    return nullptr;
}

// Fixed size without minimise and maximise buttons, as the forms were drawn. The close box
// (and Ctrl+F4 with it) belongs to the window's system menu: the module input window has no
// button of its own to close it.
template <class Form>
QMdiSubWindow* Open(Station& station, QMdiArea* area, const QString& name, const QRect& twipsRect) {
    if (QMdiSubWindow* open = Existing(area, name)) {
        // showNormal restores a minimised or maximised window before it is made active.
        open->showNormal();
        area->setActiveSubWindow(open);
        return open;
    }
    auto* form = new Form(station);
    QMdiSubWindow* sub = area->addSubWindow(form, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    sub->setObjectName(name);
    // Closing destroys frame and form, so the next opening builds a fresh form.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Position and size are converted together; the size fixes the frame and the corner places it.
    const QRect rect = twips::Rect(twipsRect.x(), twipsRect.y(), twipsRect.width(), twipsRect.height());
    formsize::Fix(sub, rect.size());
    sub->move(rect.topLeft());
    sub->show();
    return sub;
}

}  // namespace

QMdiSubWindow* OpenTransducerWindow(Station& station, QMdiArea* area) {
    return Open<frm_VENTRIK>(station, area, QStringLiteral("frm_VENTRIK"),
                             QRect(frm_VENTRIK::LeftTwips, frm_VENTRIK::TopTwips,
                                   frm_VENTRIK::WidthTwips, frm_VENTRIK::HeightTwips));
}

QMdiSubWindow* OpenSamplerWindow(Station& station, QMdiArea* area) {
    // The top left corner of the main window's client area.
    return Open<frm_TEZA10>(station, area, QStringLiteral("frm_TEZA10"),
                            QRect(0, 0, frm_TEZA10::WidthTwips, frm_TEZA10::HeightTwips));
}

QMdiSubWindow* OpenModuleInputWindow(Station& station, QMdiArea* area) {
    return Open<frm_QNOJ1>(station, area, QStringLiteral("frm_QNOJ1"),
                           QRect(frm_QNOJ1::LeftTwips, frm_QNOJ1::TopTwips, frm_QNOJ1::WidthTwips,
                                 frm_QNOJ1::HeightTwips));
}

void RegisterWindows(MDI_hlavni& window, Station& station) {
    QMdiArea* area = window.MdiArea();
    // The lambdas keep the station by reference and the area as a pointer, so both must stay alive
    // while these commands can run.
    window.SetCommand(QStringLiteral("frm_VENTRIK"), [&station, area] { OpenTransducerWindow(station, area); });
    window.SetCommand(QStringLiteral("frm_TEZA10"), [&station, area] { OpenSamplerWindow(station, area); });
    window.SetCommand(QStringLiteral("frm_QNOJ1"), [&station, area] { OpenModuleInputWindow(station, area); });
}

}  // namespace flowsamplerinput
