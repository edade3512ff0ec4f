/*
 * Open resets all five marks to Unmarked and signals. SetMark ignores rows outside 0..4. Close
 * signals only when the model was open.
 */
#include "setup/ProbeWriteStatus.h"

void ProbeWriteStatus::Open() {
    marks_.fill(Mark::Unmarked);
    open_ = true;
    emit opened();
}

void ProbeWriteStatus::SetMark(int row, bool written) {
    if (row < 0 || row >= RowCount) return;
    marks_[size_t(row)] = written ? Mark::Written : Mark::Failed;
    emit markChanged(row);
}

void ProbeWriteStatus::Close() {
    if (!open_) return;
    open_ = false;
    emit closed();
}
