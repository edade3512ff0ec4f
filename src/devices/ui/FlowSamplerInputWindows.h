#pragma once

class MDI_hlavni;
class QMdiArea;
class QMdiSubWindow;
class Station;

// The flow transducer, air sampler and module input windows: MDI children of a fixed size
// at their forms' places, each opened once (a second opening brings it forward).
namespace flowsamplerinput {

QMdiSubWindow* OpenTransducerWindow(Station& station, QMdiArea* area);  // frm_VENTRIK
QMdiSubWindow* OpenSamplerWindow(Station& station, QMdiArea* area);     // frm_TEZA10
QMdiSubWindow* OpenModuleInputWindow(Station& station, QMdiArea* area); // frm_QNOJ1

// "frm_VENTRIK", "frm_TEZA10" and "frm_QNOJ1" for the command menu.
void RegisterWindows(MDI_hlavni& window, Station& station);

}  // namespace flowsamplerinput
