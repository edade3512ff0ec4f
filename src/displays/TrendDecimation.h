#pragma once
#include <vector>

// A day of points per line is far more than a chart has pixel columns: each column keeps
// only its lowest and highest point (in time order), which draws the same line. One point
// on either side of the range is kept so the line runs to the chart's edges.
struct DecimatedLine {
    std::vector<double> T, V;
};

// t ascending; columns >= 1.
void DecimateMinMax(const std::vector<double>& t, const std::vector<double>& v, double low,
                    double high, int columns, DecimatedLine& out);
