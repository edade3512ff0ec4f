#pragma once
#include "displays/BarGraphModel.h"

// State of the live displays.
struct DisplayState {
    BarGraphModel BarGraph;  // the rows of frm_Bargraf
    int SelectedProbe = 0;   // slot picked by the last click on a row or a map marker
};
