#pragma once

#include <cfloat>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>

// Reads a number text in the regional notation: leading spaces, an optional sign, digits with at
// most one `decimalSeparator` (at least one digit or the separator), an optional exponent (E or e,
// an optional sign, digits that may be absent), trailing spaces. The value is formed in extended
// precision, then stored as a double. Returns nothing when the text is not such a number or its
// magnitude lies beyond the double range; a value too small for a double becomes the nearest one.
std::optional<double> ReadFigure(std::string_view figureText, char decimalSeparator);

// Adds a figure to the running total in extended precision. A sum beyond the double range is not
// stored: the total keeps its value and the figure is lost.
inline double AddFigure(double runningTotal, double figure)
{
    const long double sum = static_cast<long double>(runningTotal) + static_cast<long double>(figure);
    // A sum beyond the double range is not stored; the figure is lost and the total stays usable.
    if (std::fabs(sum) > static_cast<long double>(DBL_MAX))
        return runningTotal;
    return static_cast<double>(sum);
}

// Adds `figures` to the running total one after the other, as AddFigure() does, passing over the
// NaN's (a line with no figure). Each sum depends on the one before, so a whole load's million
// figures are added in one tight loop.
double AddFigures(double runningTotal, std::span<const double> figures);
