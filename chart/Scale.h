#pragma once

#include "chart/Axis.h"

#include <vector>

// The numeric scale of an axis: values at a step of 1, 2 or 5 times a power of ten, the smallest
// such step that keeps neighbouring labels at least `minSpacingPx` apart over `lengthPx`. An axis
// whose range is zero gets its one value, drawn on the middle line. Never more values than the
// length can hold, even where the step is lost in the precision of the values.
struct Scale {
    double step = 0;  // 0 for a zero range.
    std::vector<double> values;  // Ascending, within the range.
};

Scale computeScale(AxisRange range, double lengthPx, double minSpacingPx);
