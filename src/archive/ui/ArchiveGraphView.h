#pragma once

class ChartComponent;
struct ArchiveGraphDrawing;
struct ArchiveGraphAxis;

// Puts an archive graph description on the chart, through the chart's operations.
void ShowArchiveGraph(ChartComponent& chart, const ArchiveGraphDrawing& drawing);
// Only the main Y axis again ("UP", "DOWN"); the data sets stay.
void ShowArchiveMainAxis(ChartComponent& chart, const ArchiveGraphAxis& axis);
