/*
 * Thins a time-ordered line to at most two points per chart column: the lowest and the highest,
 * kept in time order. The extremes are found point by point or, for long columns, from
 * BlockSummary's per-block extremes. Block b covers v[64b, 64b + 64), so the summary must be
 * extended after every appended point or rebuilt after any other change.
 */
#include "displays/TrendDecimation.h"
#include <algorithm>
#include <cmath>

namespace {

struct Extremes {
    std::size_t lo, hi;
};

void Widen(const std::vector<double>& v, std::size_t from, std::size_t to, Extremes& e) {
    // Indices move only on strict comparison, so among equal values the earliest one stays.
    for (std::size_t j = from; j < to; ++j) {
        if (v[j] < v[e.lo]) e.lo = j;
        if (v[j] > v[e.hi]) e.hi = j;
    }
}

// Lowest and highest of v[from, to): whole blocks from the summary, the rest point by point.
Extremes ExtremesOf(const std::vector<double>& v, std::size_t from, std::size_t to,
                    const BlockSummary* summary) {
    Extremes e{from, from};
    constexpr std::size_t B = BlockSummary::BlockSize;
    // Ranges shorter than two blocks are scanned directly.
    if (!summary || to - from < 2 * B) {
        Widen(v, from, to, e);
        return e;
    }
    // Only blocks wholly inside the range count. from 70 and to 300 give blocks 2 and 3 (points
    // 128..255), and 70..127 and 256..299 are scanned.
    const std::size_t firstBlock = (from + B - 1) / B;
    // Blocks not yet summarised fall into the point-by-point tail.
    const std::size_t lastBlock = std::min(to / B, summary->Low.size());  // exclusive
    if (firstBlock >= lastBlock) {
        Widen(v, from, to, e);
        return e;
    }
    Widen(v, from, firstBlock * B, e);
    for (std::size_t b = firstBlock; b < lastBlock; ++b) {
        const std::size_t lo = summary->Low[b], hi = summary->High[b];
        if (v[lo] < v[e.lo]) e.lo = lo;
        if (v[hi] > v[e.hi]) e.hi = hi;
    }
    Widen(v, lastBlock * B, to, e);
    return e;
}

}  // namespace

void BlockSummary::Appended(const std::vector<double>& v) {
    // Only a completed block is added. At 128 points block 1 (64..127) is summarised, and at 129
    // nothing happens. A skipped call leaves that block out for good.
    if (v.empty() || v.size() % BlockSize != 0) return;
    const std::size_t start = v.size() - BlockSize;
    Extremes e{start, start};
    Widen(v, start, v.size(), e);
    Low.push_back(std::uint32_t(e.lo));
    High.push_back(std::uint32_t(e.hi));
}

void BlockSummary::Rebuild(const std::vector<double>& v) {
    Clear();
    // A trailing partial block is left out, as Appended would leave it.
    for (std::size_t start = 0; start + BlockSize <= v.size(); start += BlockSize) {
        Extremes e{start, start};
        Widen(v, start, start + BlockSize, e);
        Low.push_back(std::uint32_t(e.lo));
        High.push_back(std::uint32_t(e.hi));
    }
}

void DecimateMinMax(const std::vector<double>& t, const std::vector<double>& v, double low,
                    double high, int columns, DecimatedLine& out, const BlockSummary* summary) {
    out.T.clear();
    out.V.clear();
    const std::size_t n = std::min(t.size(), v.size());
    if (n == 0) return;
    const auto tEnd = t.begin() + long(n);
    std::size_t first = std::size_t(std::lower_bound(t.begin(), tEnd, low) - t.begin());
    std::size_t last = std::size_t(std::upper_bound(t.begin(), tEnd, high) - t.begin());
    // One point on either side of the range is added. For t = 0, 10, 20, 30 and range 12..18,
    // first goes 2 to 1 and last 2 to 3, keeping 10 and 20.
    if (first > 0) --first;
    if (last < n) ++last;
    const auto keep = [&](std::size_t i) {
        out.T.push_back(t[i]);
        out.V.push_back(v[i]);
    };
    columns = std::max(columns, 1);
    // Few points, or an empty or inverted range, are copied whole.
    if (last - first <= std::size_t(2 * columns) || !(high > low)) {
        for (std::size_t i = first; i < last; ++i) keep(i);
        return;
    }
    // The points just outside the range are kept as they are; the rest go by column.
    std::size_t begin = first, end = last;
    if (t[begin] < low) keep(begin++);
    const bool after = end > begin && t[end - 1] > high;
    if (after) --end;
    const double width = (high - low) / columns;
    std::size_t i = begin;
    while (i < end) {
        // A point at exactly high goes into the last column. With low 0, high 100 and 4 columns, t
        // = 60 falls in column 2, which ends at 75.
        const double column = std::min(std::floor((t[i] - low) / width), double(columns - 1));
        std::size_t j = end;
        if (column < columns - 1) {
            const double columnEnd = low + (column + 1) * width;
            j = std::size_t(std::lower_bound(t.begin() + long(i), t.begin() + long(end), columnEnd) - t.begin());
        }
        if (j <= i) j = i + 1;  // guards against a time that never advances the column
        const Extremes e = ExtremesOf(v, i, j, summary);
        // The smaller index goes first, so the column's two points stay in time order. A single
        // point is kept when one index holds both extremes.
        keep(std::min(e.lo, e.hi));
        if (e.lo != e.hi) keep(std::max(e.lo, e.hi));
        i = j;
    }
    // The point past the range closes the line.
    if (after) keep(end);
}
