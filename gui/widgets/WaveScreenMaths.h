#pragma once

// WaveScreenMaths: the numbers behind the wave screen's picture, without any widget or bitmap:
// the plot area from the size and the borders, the grid and value-tied line positions, the row
// of a value, the columns of samples and the sample under a pixel column. TWaveScreen draws
// what these return.
#include "widgets/WideInteger.h"

#include <QSize>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace WaveScreenMaths {

using i64 = std::int64_t;

// max(lo, min(v, hi)): an empty range (hi < lo) gives lo.
template <typename T> constexpr T Limit(T v, T lo, T hi) { return std::max(lo, std::min(v, hi)); }

// Truncation toward zero that cannot overflow: NaN and huge values end at a far-off bound.
inline int TruncToInt(double v)
{
    constexpr double kBound = 1.0e9;
    if (!(v > -kBound)) {
        return -static_cast<int>(kBound);
    }
    if (v > kBound) {
        return static_cast<int>(kBound);
    }
    return static_cast<int>(v);
}

// Nearest integer, exact halves to the even neighbour (the default rounding mode).
inline int RoundToInt(double v) { return TruncToInt(std::nearbyint(v)); }

// Borders far beyond any screen are taken as that far; keeps all arithmetic inside int.
constexpr int kBorderBound = 1 << 28;

// Pixel rows count downwards from 0; the plot area spans columns left..w1 - right and rows
// top..h1 - bottom.
struct PlotGeometry {
    int w1 = 0; // last column
    int h1 = 0; // last row
    int left = 0, right = 0, top = 0, bottom = 0;
    int span = 0;       // plot width: columns left..left + span
    int plotHeight = 0; // rows top..top + plotHeight
    int rightColumn() const { return w1 - right; }
    int bottomRow() const { return h1 - bottom; }
    bool operator==(const PlotGeometry&) const = default;
};

inline PlotGeometry PlotGeometryOf(QSize size, int top, int bottom, int left, int right)
{
    PlotGeometry g;
    g.w1 = size.width() - 1;
    g.h1 = size.height() - 1;
    g.left = Limit(left, -kBorderBound, kBorderBound);
    g.right = Limit(right, -kBorderBound, kBorderBound);
    g.top = Limit(top, -kBorderBound, kBorderBound);
    g.bottom = Limit(bottom, -kBorderBound, kBorderBound);
    g.span = g.w1 - g.right - g.left;
    g.plotHeight = g.h1 - g.top - g.bottom;
    return g;
}

// The three reference lines in upward coordinates (0 = bottom row).
struct ReferenceLines {
    int bottom = 0;
    int middle = 0;
    int top = 0;
    bool operator==(const ReferenceLines&) const = default;
};

inline ReferenceLines ReferenceLinesOf(const PlotGeometry& g)
{
    return {g.bottom, (g.h1 - g.bottom - g.top) / 2 + g.bottom, g.h1 - g.top};
}

// Calls visit(extent * k / n), truncated, for k = kFirst..kLast: the offsets of evenly spaced
// grid lines. When the steps are closer than one pixel every value between the first and the
// last is hit, so each is visited once instead of looping over a huge n. n <= 0 visits nothing
// (a line count of 0 has no lines).
template <typename Visit> void ForEachGridStep(i64 extent, i64 n, i64 kFirst, i64 kLast, Visit visit)
{
    if (n <= 0 || kFirst > kLast) {
        return;
    }
    if (n <= (extent < 0 ? -extent : extent)) {
        for (i64 k = kFirst; k <= kLast; ++k) {
            visit(extent * k / n);
        }
        return;
    }
    const i64 first = static_cast<i64>(WideInteger(extent) * kFirst / n);
    const i64 last = static_cast<i64>(WideInteger(extent) * kLast / n);
    const i64 step = first <= last ? 1 : -1;
    for (i64 v = first;; v += step) {
        visit(v);
        if (v == last) {
            break;
        }
    }
}

// Calls visit(x) for the columns of vertical lines every `step` samples that move with the
// sample offset: with `visible` samples across the plot, phase := offset mod step, line k at
// round((k * step - phase) * span / visible) + left for k = 0..round(visible / step + 0.5),
// each only if x < W1 - Right. Columns left of the control are not visited (nothing to draw
// there). A step or a plot that leaves no lines (not positive, not finite) visits nothing.
template <typename Visit>
void ForEachValueTiedColumn(const PlotGeometry& g, double step, double visible, double offset, Visit visit)
{
    if (!(step > 0.0) || !std::isfinite(step) || !(visible > 0.0) || g.span <= 0) {
        return;
    }
    const int end = g.rightColumn(); // first column not drawn
    const double phase = offset - std::floor(offset / step) * step;
    const double last = std::nearbyint(visible / step + 0.5);
    const auto column = [&](double k) { return RoundToInt((k * step - phase) * g.span / visible) + g.left; };
    if (step * g.span / visible >= 1.0) {
        for (double k = 0; k <= last; ++k) {
            const int x = column(k);
            if (x >= end) {
                break;
            }
            if (x >= 0) {
                visit(x);
            }
        }
    } else { // lines closer than a pixel: every column between the first and the last
        const int xLast = std::min(column(last), end - 1);
        for (int x = std::max(column(0), 0); x <= xLast; ++x) {
            visit(x);
        }
    }
}

// Pixels per value unit of a trace; 0 without horizontal divisions (nothing to scale by).
inline double TraceScale(int plotHeight, int horizontalLineCount, double amplitudePerDiv)
{
    if (horizontalLineCount <= 0) {
        return 0.0;
    }
    return double(plotHeight) / horizontalLineCount * (1.0 / amplitudePerDiv);
}

// The upward position of a value: trunc(v * scale) + zero, limited to low..high (NaN: low).
// The product is first limited to just beyond the range so that the conversion cannot
// overflow; traces run this for every sample, hence the branch-free form.
struct ValueRows {
    double scale = 0.0;
    int zero = 0;
    int low = 0;
    int high = 0;
    int h1 = 0;

    int Y(double v) const
    {
        const double tLow = double(low) - zero - 1.0;
        const double tHigh = double(high) - zero + 1.0;
        double t = v * scale;
        t = t > tLow ? t : tLow;
        t = t < tHigh ? t : tHigh;
        int y = static_cast<int>(t) + zero;
        y = y < high ? y : high;
        y = y > low ? y : low;
        return y;
    }
    // The pixel row of a value.
    int Row(double v) const { return h1 - Y(v); }
};

// Trace values beyond the plot range are drawn 2 px beyond the frame lines, not further.
inline ValueRows TraceRows(const PlotGeometry& g, const ReferenceLines& lines, double scale, int zero)
{
    return {scale, zero, lines.bottom - 2, lines.top + 2, g.h1};
}

// The cursor and the marker stay on the frame lines.
inline ValueRows CursorRows(const PlotGeometry& g, const ReferenceLines& lines, double scale, int zero)
{
    return {scale, zero, lines.bottom, lines.top, g.h1};
}

// Sample i of `samples` across the plot lies span * i / samples columns right of Left.
inline int SampleColumn(i64 i, i64 samples, int span)
{
    return static_cast<int>(WideInteger(span) * i / samples);
}

// The first sample whose column lies right of `column` (counted from Left); span > 0.
inline i64 FirstSampleRightOf(int column, i64 samples, int span)
{
    const WideInteger reach = WideInteger(column + 1) * samples;
    return static_cast<i64>((reach + span - 1) / span);
}

// The column (from Left) of the cursor or marker at sample `index`: with snapping the sample's
// column, else `position` - Left; -1 when it lies outside 0..span (not drawn).
inline i64 CursorColumn(const PlotGeometry& g, bool snap, int index, int position, int sampleOffset, i64 samples)
{
    i64 column = -1;
    if (!snap) {
        column = i64(position) - g.left;
    } else if (samples > 0) {
        column = (i64(index) - sampleOffset) * g.span / samples;
    }
    return (column < 0 || column > g.span) ? -1 : column;
}

// The sample index under pixel column x, without the sample offset: x limited to
// 0..W1 - Right, round((x - Left) * samples / span), limited to 0..size - 1.
inline int BufferPosition(const PlotGeometry& g, int x, i64 samples, int size)
{
    if (g.span <= 0) {
        return 0; // no plot width to map onto
    }
    const int column = Limit(x, 0, g.rightColumn()) - g.left;
    const int position = RoundToInt(double(column) * double(samples) / g.span);
    return Limit(position, 0, std::max(size - 1, 0));
}

} // namespace WaveScreenMaths
