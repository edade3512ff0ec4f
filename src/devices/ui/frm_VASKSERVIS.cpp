/*
 * Builds the module-service command menu and opens one shared frm_VASK dialog for the command that
 * is pressed. The constructor makes buttons 0 through ms::CloseButton in a single column. Each
 * button but the last calls ShowModuleServiceDialog with its own index, and the last closes the
 * menu's frame. The dialog is created once as the menu's child and reused: every press prepares it
 * again from ms::PrepareDialog before showing it.
 */
#include "devices/ui/frm_VASKSERVIS.h"
#include "devices/ModuleService.h"
#include "devices/ui/frm_VASK.h"
#include "shell/ui/FixedChildWindow.h"
#include "shell/ui/FormTracking.h"
#include "shell/ui/MyButton.h"
#include "shell/ui/Twips.h"
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

using twips::Px;
using twips::Rect;
namespace ms = moduleservice;

namespace {
// Button i's top is 120 + 435·i twips; for i = 10 that is 4470, ending at 4845, inside the
// 4965-twip form.
constexpr int ButtonLeftTwips = 120;
constexpr int ButtonTopTwips = 120;
constexpr int ButtonStepTwips = 435;
constexpr int ButtonWidthTwips = 2895;
constexpr int ButtonHeightTwips = 375;
}  // namespace

frm_VASKSERVIS::frm_VASKSERVIS(Station& station, QMdiArea* area, QWidget* parent)
    : QWidget(parent), station_(station), area_(area) {
    setObjectName(QStringLiteral("frm_VASKSERVIS"));
    setWindowTitle(QStringLiteral("VASK servis"));
    setFixedSize(Px(WidthTwips), Px(HeightTwips));
    MyButton::PlaceDefaultSkin(this);
    for (int i = 0; i <= ms::CloseButton; ++i) {
        auto* button = new MyButton(this);
        button->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        button->setText(ms::ButtonCaption(i));
        button->setGeometry(Rect(ButtonLeftTwips, ButtonTopTwips + i * ButtonStepTwips,
                                 ButtonWidthTwips, ButtonHeightTwips));
        command1_[size_t(i)] = button;
        if (i == ms::CloseButton)
            connect(button, &MyButton::clicked, this, [this] {
                // Inside an MDI area the parent is the sub-window, so closing it removes the whole
                // frame; with no parent the widget closes itself.
                if (QWidget* frame = parentWidget()) frame->close();
                else close();
            });
        else
            connect(button, &MyButton::clicked, this, [this, i] { ShowModuleServiceDialog(i); });
    }
    // The dialog is created once with the menu as its parent, so Qt deletes it together with the
    // menu.
    dialog_ = new frm_VASK(station_, this);
    TrackForm(station_, this);
}

QMdiSubWindow* frm_VASKSERVIS::Open(Station& station, QMdiArea* area) {
    // A menu already in the area is brought forward instead of making a second one; the new
    // sub-window gets the same name that is passed to BringChildForward here.
    if (QMdiSubWindow* open = BringChildForward(area, QStringLiteral("frm_VASKSERVIS"))) return open;
    QMdiSubWindow* sub = ShowFixedChild(area, new frm_VASKSERVIS(station, area), 100, 100);
    sub->setObjectName(QStringLiteral("frm_VASKSERVIS"));
    return sub;
}

// Results are read in the communication monitor, so it comes up in its normal size.
void frm_VASKSERVIS::ShowMonitorInNormalSize() {
    // Each sub-window whose widget is named frm_Kom is restored to its normal size and shown.
    for (QMdiSubWindow* w : area_->subWindowList())
        if (w->widget() && w->widget()->objectName() == QLatin1String("frm_Kom")) {
            w->showNormal();
            w->show();
        }
}

void frm_VASKSERVIS::ShowModuleServiceDialog(int command) {
    // Pending events are processed before the monitor is shown and the dialog is prepared.
    QCoreApplication::processEvents();
    ShowMonitorInNormalSize();
    dialog_->Prepare(ms::PrepareDialog(station_, command));
    // The calls show, raise and activateWindow bring the reused dialog to the front even when it
    // is already visible.
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}
