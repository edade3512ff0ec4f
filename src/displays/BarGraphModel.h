#pragma once
#include "displays/BarRow.h"
#include <QObject>
#include <QVector>
#include <array>

// The rows of the bar-graph window, one per probe slot 1..64, and which slots have a row.
// Logic writes rows through SetRow; the window listens to the signals.
class BarGraphModel : public QObject {
    Q_OBJECT
public:
    static constexpr int SlotCount = 64;

    explicit BarGraphModel(QObject* parent = nullptr) : QObject(parent) {}

    // Slot 1..SlotCount; any other slot has no row (reads give an empty row, writes do nothing).
    const BarRow& Row(int slot) const;
    // Replaces the row; rowChanged only when something changed.
    void SetRow(int slot, const BarRow& row);

    // The slots that have a row, in the order they are laid out.
    const QVector<int>& ShownSlots() const { return shown_; }
    void SetShownSlots(const QVector<int>& shownSlots);
    // The rows laid out again as they are (after a restart of measuring).
    void Relayout();
    bool IsShown(int slot) const;

signals:
    void rowChanged(int slot);
    void layoutChanged();  // also once on the first cycle, so the window can be created

private:
    std::array<BarRow, SlotCount + 1> rows_{};  // index 0 unused
    BarRow none_;
    QVector<int> shown_;
    bool laidOut_ = false;
};
