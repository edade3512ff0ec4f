#pragma once

class QMdiArea;

// A child window that closes or is put away (minimised by its box, or the bar graph put away by
// its close) hands the keyboard on to the shown child the operator worked in before it, as the
// area's activation order has them: the next Ctrl+F4 closes that one, and the one after it the
// next, one after another. Left alone, the area keeps the child put away active (or none, once
// the active one has gone), and the keys close nothing, or the window put away. Only a child
// shown and not minimised is taken: a hidden or minimised child is never the one the keys
// close; with none such left, no child is active. A close the window refuses changes nothing.
void HandKeysToNextShownChild(QMdiArea* area);
