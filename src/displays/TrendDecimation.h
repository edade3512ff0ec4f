#pragma once
#include <cstdint>
#include <vector>

// A day of points per line is far more than a chart has pixel columns: each column keeps
// only its lowest and highest point (in time order), which draws the same line. One point
// on either side of the range is kept so the line runs to the chart's edges.
struct DecimatedLine {
    std::vector<double> T, V;
};

// The index of the lowest and of the highest value of every whole block of BlockSize
// points, kept while points are appended, so a column spanning many blocks is summed up
// from its blocks.
struct BlockSummary {
    static constexpr std::size_t BlockSize = 64;
    std::vector<std::uint32_t> Low, High;

    void Clear() { Low.clear(); High.clear(); }
    // Call after each point appended to v.
    void Appended(const std::vector<double>& v);
    void Rebuild(const std::vector<double>& v);
};

// t ascending; columns >= 1; summary optional (nullptr: every point is looked at).
void DecimateMinMax(const std::vector<double>& t, const std::vector<double>& v, double low,
                    double high, int columns, DecimatedLine& out,
                    const BlockSummary* summary = nullptr);
