#pragma once

#include <cstddef>
#include <optional>

class LineSeries;

// Where the keyboard cursor goes from the point it stands on, one key each: a point back or
// forward, a tenth of the points in view, the nearest point of an earlier or later month (one point
// where each point is a period of its own), the first or the last point, the lowest or the highest
// point in view.
enum class CursorMove { Back, Forward, TenthBack, TenthForward, EarlierMonth, LaterMonth, First, Last, Lowest, Highest };

// What a step needs to know of the view besides the points.
struct CursorView {
    // The points in view: firstInView..lastInView-1; none where the two are equal.
    std::size_t firstInView = 0;
    std::size_t lastInView = 0;
    // Each point is a period of its own (a bar of a period view): Page Up and Page Down step one.
    bool pointsArePeriods = false;
};

// The point `move` takes the cursor to from point `from` (< series.count()). Every step stays
// within the points: a step beyond either end stops there. A month step goes to the nearest point,
// in point order, whose day lies in an earlier or later month than the day of `from`, and to the
// first or last point where none does; where `from` has no day, it steps a tenth of all points.
// The lowest and highest are the first such point in view; with none in view the cursor stays.
// Constant time but for the month step, which reads the points up to the one it finds, and the
// lowest and highest, logarithmic in the points in view twice over.
std::size_t cursorTarget(const LineSeries& series, std::size_t from, CursorMove move, const CursorView& view);

// The first of the points first..last-1 (first < last) with the lowest or highest Y.
std::size_t lowestPoint(const LineSeries& series, std::size_t first, std::size_t last);
std::size_t highestPoint(const LineSeries& series, std::size_t first, std::size_t last);

// The point whose X is nearest `x` (the earlier of two as near); the series must not be empty.
std::size_t pointNearest(const LineSeries& series, double x);
