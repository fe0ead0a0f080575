/*
 * Picks the smallest step of 1, 2 or 5 times a power of ten that spaces labels enough, then lists
 * its multiples within the range.
 */
#include "chart/Scale.h"

#include <algorithm>
#include <cmath>

Scale computeScale(AxisRange range, double lengthPx, double minSpacingPx)
{
    Scale scale;
    const long double lo = std::min(range.min, range.max);
    const long double hi = std::max(range.min, range.max);
    if (!(hi > lo)) {
        scale.values.push_back(range.min);
        return scale;
    }
    lengthPx = std::max(lengthPx, 1.0);
    minSpacingPx = std::max(minSpacingPx, 1.0);
    const long double span = hi - lo;
    const long double wanted = span * minSpacingPx / lengthPx;
    long double power = std::pow(10.0L, std::floor(std::log10(wanted)));
    long double step = power;
    // For 0..100 over 200 px at 50 px: wanted is 25, power 10, and 10 and 20 fall short, so the
    // step is 50, giving 0, 50, 100.
    for (const long double factor : {1.0L, 2.0L, 5.0L, 10.0L}) {
        step = factor * power;
        if (step >= wanted * (1 - 1e-12L))
            break;
    }
    scale.step = static_cast<double>(step);

    const long double first = std::ceil(lo / step - 1e-9L);
    const long double last = std::floor(hi / step + 1e-9L);
    // The count is bounded by the length, so a step below the values' precision cannot hang us.
    const long double count =
        std::min(last - first + 1, static_cast<long double>(std::floor(lengthPx / minSpacingPx)) + 2);
    for (long double k = 0; k < count; ++k) {
        const double value = static_cast<double>((first + k) * step);
        if (value < static_cast<double>(lo) || value > static_cast<double>(hi))
            continue;
        // Neighbouring multiples that round to the same double are kept once.
        if (!scale.values.empty() && value <= scale.values.back())
            continue;
        // A product of -0.0 becomes plain zero.
        scale.values.push_back(value == 0 ? 0.0 : value);
    }
    return scale;
}
