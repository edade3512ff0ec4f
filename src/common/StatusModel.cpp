/*
 * Holds what the main window shows: a warning banner that a single-shot timer hides again, and
 * seven status panels numbered from 1. The panel setters ignore numbers out of range and emit
 * panelChanged only on a real change, and the getters read such numbers as empty and hidden.
 * ShowWarning always emits, even for the same text.
 */
#include "common/StatusModel.h"
#include <algorithm>
#include <cmath>

StatusModel::StatusModel(QObject* parent) : QObject(parent) {
    warningTimer_.setSingleShot(true);
    connect(&warningTimer_, &QTimer::timeout, this, &StatusModel::HideWarning);
    // Both arrays have an unused slot 0 so panel numbers index them directly; every panel starts
    // visible.
    panelVisible_.fill(true);
}

void StatusModel::ShowWarning(const QString& text, double seconds) {
    warningVisible_ = true;
    warningText_ = text;
    history_ << text;
    // A station runs for months: keep only the recent texts.
    if (history_.size() > HistoryLength) history_.removeFirst();
    warningTimer_.stop();
    // The banner's timer holds at most 65535 ms; longer requests are shown for that long.
    const double ms = std::clamp(std::nearbyint(seconds * 1000.0), 0.0, 65535.0);
    warningTimer_.setInterval(static_cast<int>(ms));
    warningTimer_.start();
    emit warningChanged();
}

void StatusModel::HideWarning() {
    warningTimer_.stop();
    // The guard keeps a repeated hide from emitting a second warningChanged.
    if (!warningVisible_) return;
    warningVisible_ = false;
    emit warningChanged();
}

void StatusModel::SetPanelText(int panel, const QString& text) {
    if (panel < 1 || panel > PanelCount || panelText_[panel] == text) return;
    panelText_[panel] = text;
    emit panelChanged(panel);
}

void StatusModel::SetPanelVisible(int panel, bool visible) {
    if (panel < 1 || panel > PanelCount || panelVisible_[panel] == visible) return;
    panelVisible_[panel] = visible;
    emit panelChanged(panel);
}

QString StatusModel::PanelText(int panel) const {
    return panel >= 1 && panel <= PanelCount ? panelText_[panel] : QString();
}

bool StatusModel::PanelVisible(int panel) const {
    return panel >= 1 && panel <= PanelCount && panelVisible_[panel];
}
