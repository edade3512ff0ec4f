#pragma once

struct BarRow;
struct ProbeRecord;

// The row preparation the cycle makes before it asks a probe: bar range, limit marks,
// caption, unit with micro sign, signal symbol; then the look of a switched-off probe or
// the caption colours of a switched-on one.

// Lower end of the bar range: the probe's lower range, at least 1.
float BarRangeMinOf(const ProbeRecord& probe);

void PrepareBarRow(BarRow& row, int slot, const ProbeRecord& probe);
void ShowSwitchedOff(BarRow& row);
void ShowSwitchedOn(BarRow& row, bool servedByStation);
// The failure state: "ERROR" in the failure colours, the bar empty.
void ShowFailure(BarRow& row);
// No value yet: the caption and colours a row has before its first value, the bar empty.
void ShowBeforeFirstValue(BarRow& row);
