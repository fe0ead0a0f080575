#pragma once

#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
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

namespace FiguresDetail {

// Whether `sum`, the sum of the doubles `a` and `b` rounded once to a double, is what AddFigure()
// gives, which rounds the sum to extended precision first and then to a double. The two differ
// only where the extended sum lands exactly halfway between two doubles while the exact sum does
// not, or where the sum nears the double range's edge. The exact sum is `sum` plus an error that
// the double arithmetic below gives exactly; in extended precision it lands on a halfway point
// only if that error lies within 2^-11 of the spacing of doubles from half of it, so an error
// clearly smaller than half the spacing proves the sums the same. Most figures pass, and the
// others take AddFigure() itself.
inline bool RoundsAsAddFigure(double a, double b, double sum)
{
    const double bPart = sum - a;
    const double error = (a - (sum - bPart)) + (b - bPart);
    const double magnitude = std::fabs(sum);
    // The power of two at or below |sum|, by its exponent bits; its spacing of doubles is 2^-52 of it.
    const double binade = std::bit_cast<double>(std::bit_cast<std::uint64_t>(sum) & 0x7FF0000000000000u);
    // At a power of two the spacing below is half that above: AddFigure() decides there. So it
    // does near the range's edge, and for sums so small that the bound below would not be exact.
    // (For an infinite sum the error is NaN, and every comparison fails.) The tests are combined
    // without branches: whether a sum is exact varies from figure to figure, and a branch on it
    // would be mispredicted about as often as not.
    const bool clearOfHalfway = (magnitude >= 0x1p-960) & (magnitude < 0x1p1023) & (magnitude != binade)
                                & (std::fabs(error) < binade * (0x1p-53 * (1 - 0x1p-9)));
    // An exact sum below the range's edge is stored as it is both ways.
    const bool exact = (error == 0) & (magnitude <= DBL_MAX);
    return clearOfHalfway | exact;
}


}  // namespace FiguresDetail

// AddFigure() for a figure that is not NaN, by one double addition where that gives the same sum,
// which it does for all but a few figures: a loop over millions of figures runs at the speed of
// double additions instead of extended ones.
inline double AddFigureQuickly(double runningTotal, double figure)
{
    const double sum = runningTotal + figure;
    return FiguresDetail::RoundsAsAddFigure(runningTotal, figure, sum) ? sum : AddFigure(runningTotal, figure);
}

// Adds `figures` to the running total one after the other, as AddFigure() does, passing over the
// NaN's (a line with no figure). Each sum depends on the one before, so a whole load's million
// figures are added in one tight loop.
double AddFigures(double runningTotal, std::span<const double> figures);
// The same, counting meanwhile in `atOrAboveGoal` the figures at or above `goal`: the count rides
// beside the chain of additions, so the figures are read once for both.
double AddFigures(double runningTotal, std::span<const double> figures, double goal, std::size_t& atOrAboveGoal);

// The running total after each of `figures`, as AddFigure() keeps it, in their order, written to
// `totals` (as long as `figures`): a NaN (a line with no figure) adds nothing. The total starts
// afresh at 0 at each of `loadStarts` (indices into `figures`, ascending), so that where the figures
// are several loads' one after the other, each load's last running total is that load's total;
// before the first start it goes on from `carriedTotal`, the total of the figures before these (0
// for the first of all). The caller owns the memory, so that millions of totals go straight where
// they are kept. Throws std::invalid_argument when the lengths differ.
void RunningTotals(std::span<const double> figures, std::span<const std::size_t> loadStarts, std::span<double> totals,
                   double carriedTotal = 0);
