#pragma once

class Station;

// One pass of the measurement cycle over probe slots 1..64: for each slot the link from its
// connection text, its bar-graph row, its reading (a request of its type, or demonstration
// values), the answer check with failure counting, and the evaluation of a good answer.
// firstCycle is 1 for the start-up cycle (display panels are served only then), else 0.
// After the pass CurrentProbe is 65.
void MeasureAllProbes(Station& station, int& firstCycle);

// The slots that have a row in the bar-graph window: every slot whose type is a probe type
// (longer than three characters), display panels and slots after them included.
void UpdateShownSlots(Station& station);
