#pragma once
#include <QString>
#include <cstdint>
#include <vector>

class Station;

// The archive graph as a plain description that the archive window hands to its chart:
// data sets with colours and points, the axes with their ranges and pictures. Times are
// day counts; colours are the station's colour values (&HBBGGRR).

// What the drawing reads besides the last query's arrays: the range and the two check
// boxes of the query dialog (or, when the dialog is gone, those of the last query).
struct ArchiveGraphOptions {
    double RangeStart = 0;  // day count
    double RangeEnd = 0;
    bool LimitLines = false;  // "zobrazit v grafu limity"
    int AxisMode = 0;         // "Y-ová osa dle typu sondy": 0 common axis, 1 by unit
};

struct ArchiveGraphDataSet {
    QString Legend;
    std::uint32_t Color = 0;
    int Axis = 1;          // 1 main Y axis, 2 the second one
    bool LimitLine = false;  // drawn in a pattern of its own
    std::vector<std::pair<double, double>> Points;
};

struct ArchiveGraphAxis {
    QString Title;
    bool Log = false;
    bool FixedRange = false;  // false: the chart chooses the range
    double Lower = 0;
    double Upper = 0;
    QString Picture;
};

struct ArchiveGraphDrawing {
    bool Drawn = false;  // false: the chart is left as it was
    QString Title;
    double XStart = 0, XEnd = 0;
    QString XPicture;
    QString XTitle;
    ArchiveGraphAxis Y;
    bool HasY2 = false;
    ArchiveGraphAxis Y2;
    std::vector<ArchiveGraphDataSet> DataSets;
};

// The standard 16-colour palette (0 black .. 15 white) as colour values.
std::uint32_t PaletteColor(int index);

// Draws seriesCount series of rowCount points from station.archive (at most the 15 the
// arrays hold) and sets station.archive.GraphYMax to the largest value plotted, or to the
// drawn third limit after limit lines.
ArchiveGraphDrawing DrawArchiveGraph(Station& station, int seriesCount, int rowCount,
                                     const ArchiveGraphOptions& options);

// "UP" and "DOWN": a linear main axis from 0 to GraphYMax after doubling or halving it.
// Only the axis changes; the data sets stay as drawn.
void ScaleArchiveGraph(Station& station, ArchiveGraphDrawing& drawing, double factor);
