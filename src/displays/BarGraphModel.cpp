#include "displays/BarGraphModel.h"

const BarRow& BarGraphModel::Row(int slot) const {
    return slot >= 1 && slot <= SlotCount ? rows_[slot] : none_;
}

void BarGraphModel::SetRow(int slot, const BarRow& row) {
    if (slot < 1 || slot > SlotCount || rows_[slot] == row) return;
    rows_[slot] = row;
    emit rowChanged(slot);
}

void BarGraphModel::SetShownSlots(const QVector<int>& shownSlots) {
    // The first call always announces the rows: it is what brings the window up.
    if (shownSlots == shown_ && laidOut_) return;
    laidOut_ = true;
    shown_ = shownSlots;
    emit layoutChanged();
}

bool BarGraphModel::IsShown(int slot) const { return shown_.contains(slot); }

void BarGraphModel::Relayout() {
    laidOut_ = true;
    emit layoutChanged();
}
