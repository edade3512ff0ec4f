#pragma once

class QMdiArea;

// A child window that closes hands the keyboard on to the child the operator worked in before
// it, as the area's activation order has them: the next Ctrl+F4 closes that one, and the one
// after it the next, one after another. Left alone, the area keeps no child active once the
// active one has gone, and the keys are lost (or reach a window behind the others). Only a
// child shown and not put away (minimised) is taken: a hidden child is never the one the keys
// close. A close the window refuses, or one that only puts the window away (minimised), changes
// nothing.
void ActivateNextChildOnClose(QMdiArea* area);
