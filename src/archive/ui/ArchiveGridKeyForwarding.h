#pragma once
#include "archive/ArchiveGridKeys.h"

class ArchiveGrid;
class ArchiveGridModel;
class QKeyEvent;
class QTableView;

// The cursor the grid keys work on: the cell where the selection began (the corner of the
// selected block opposite the view's current cell) and the far corner the mouse or the
// Shift keys moved to (the view's current cell).
GridCursor ArchiveViewCursor(const QTableView& view);

// Runs one key stroke through the archive grid keys (copy, paste, clear) on a view over
// `grid` and tells the view what changed. false: the key is not one of them.
bool ForwardArchiveGridKey(QTableView& view, ArchiveGridModel& model, ArchiveGrid& grid, QKeyEvent* event);
