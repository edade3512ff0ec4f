#include "displays/TrendDecimation.h"
#include <algorithm>
#include <cmath>

void DecimateMinMax(const std::vector<double>& t, const std::vector<double>& v, double low,
                    double high, int columns, DecimatedLine& out) {
    out.T.clear();
    out.V.clear();
    const size_t n = std::min(t.size(), v.size());
    if (n == 0) return;
    size_t first = size_t(std::lower_bound(t.begin(), t.begin() + long(n), low) - t.begin());
    size_t last = size_t(std::upper_bound(t.begin(), t.begin() + long(n), high) - t.begin());
    if (first > 0) --first;
    if (last < n) ++last;
    const auto keep = [&](size_t i) {
        out.T.push_back(t[i]);
        out.V.push_back(v[i]);
    };
    columns = std::max(columns, 1);
    if (last - first <= size_t(2 * columns) || !(high > low)) {
        for (size_t i = first; i < last; ++i) keep(i);
        return;
    }
    // The points just outside the range are kept as they are; the rest go by column.
    size_t begin = first, end = last;
    if (t[begin] < low) keep(begin++);
    const bool after = end > begin && t[end - 1] > high;
    if (after) --end;
    const double width = (high - low) / columns;
    size_t i = begin;
    while (i < end) {
        const double column = std::min(std::floor((t[i] - low) / width), double(columns - 1));
        const double columnEnd = column >= columns - 1 ? high : low + (column + 1) * width;
        size_t lo = i, hi = i, j = i;
        for (; j < end && (t[j] < columnEnd || column >= columns - 1); ++j) {
            if (v[j] < v[lo]) lo = j;
            if (v[j] > v[hi]) hi = j;
        }
        if (j == i) j = i + 1;  // guards against a time that never advances the column
        keep(std::min(lo, hi));
        if (lo != hi) keep(std::max(lo, hi));
        i = j;
    }
    if (after) keep(end);
}
