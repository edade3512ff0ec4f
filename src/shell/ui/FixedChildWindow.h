#pragma once
#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The open child window whose form has this objectName, shown in its normal size and given
// the focus; nullptr when none is open.
QMdiSubWindow* BringChildForward(QMdiArea* area, const QString& name);

// Puts the form into the area as a child window of its own fixed size, without minimise
// and maximise boxes, deleted when closed, at left, top twips, and shows it.
QMdiSubWindow* ShowFixedChild(QMdiArea* area, QWidget* form, int leftTwips, int topTwips);
