/*
 * Works out where the keyboard cursor moves within a LineSeries, reading the series and keeping no
 * state. Point and tenth steps are clamped arithmetic, and month steps walk the points' days one
 * by one. The lowest and highest points come from halving over the series' Y summaries, and
 * pointNearest uses the series' pixel search on raw X values.
 */
#include "chart/CursorSteps.h"

#include "chart/LineSeries.h"

#include <algorithm>

namespace {

// The first point of first..last-1 whose Y is the extreme the summaries give, found by halving the
// stretch: the half that holds the extreme is kept, the earlier half first.
template<typename Pick>
std::size_t extremePoint(const LineSeries& series, std::size_t first, std::size_t last, Pick pick)
{
    // Keeping the earlier half whenever its summary already holds the extreme makes the earliest
    // such point win: Y = 3,1,1 gives extreme 1; half 0..1 holds 3, so first = 1; half 1..2 holds
    // 1, so last = 2; the result is 1.
    const double extreme = pick(series.yMinMax(first, last));
    while (last - first > 1) {
        const std::size_t middle = first + (last - first) / 2;
        if (pick(series.yMinMax(first, middle)) == extreme)
            last = middle;
        else
            first = middle;
    }
    return first;
}

// A month as one number, so that months compare across years.
int monthOf(DayNumber day)
{
    const CalendarDate date = CalendarDateOf(day);
    // December 2025 gives 2025*12+11 and January 2026 gives 2026*12+0, one more, so months compare
    // across a year change.
    return date.year * 12 + date.month - 1;
}

std::size_t stepBy(std::size_t from, std::size_t count, std::size_t points, bool forward)
{
    // The step is clamped at either end: forward from 8 of 10 points by 5 gives 8+min(5,1) = 9,
    // and back from 2 by 5 gives 0. count must be at least 1.
    if (forward)
        return from + std::min(points, count - 1 - from);
    return from - std::min(points, from);
}

std::size_t monthStep(const LineSeries& series, std::size_t from, bool later)
{
    const std::size_t count = series.count();
    const std::optional<DayNumber> day = series.day(from);
    if (!day)
        return stepBy(from, count, std::max<std::size_t>(1, count / 10), later);
    const int month = monthOf(*day);
    if (later) {
        // Points without a day and points in the same month are passed over, so the first point of
        // the next month with a day is found.
        for (std::size_t i = from + 1; i < count; ++i) {
            if (const std::optional<DayNumber> other = series.day(i); other && monthOf(*other) > month)
                return i;
        }
        return count - 1;
    }
    for (std::size_t i = from; i-- > 0;) {
        if (const std::optional<DayNumber> other = series.day(i); other && monthOf(*other) < month)
            return i;
    }
    return 0;
}

}

std::size_t lowestPoint(const LineSeries& series, std::size_t first, std::size_t last)
{
    return extremePoint(series, first, last, [](std::pair<double, double> minMax) { return minMax.first; });
}

std::size_t highestPoint(const LineSeries& series, std::size_t first, std::size_t last)
{
    return extremePoint(series, first, last, [](std::pair<double, double> minMax) { return minMax.second; });
}

std::size_t cursorTarget(const LineSeries& series, std::size_t from, CursorMove move, const CursorView& view)
{
    const std::size_t count = series.count();
    const std::size_t inView = view.lastInView - view.firstInView;
    // At least one, so with fewer than ten points in view a tenth step moves a single point.
    const std::size_t tenthOfView = std::max<std::size_t>(1, inView / 10);
    switch (move) {
    case CursorMove::Back:
        return stepBy(from, count, 1, false);
    case CursorMove::Forward:
        return stepBy(from, count, 1, true);
    case CursorMove::TenthBack:
        return stepBy(from, count, tenthOfView, false);
    case CursorMove::TenthForward:
        return stepBy(from, count, tenthOfView, true);
    case CursorMove::EarlierMonth:
    case CursorMove::LaterMonth: {
        const bool later = move == CursorMove::LaterMonth;
        if (view.pointsArePeriods)
            return stepBy(from, count, 1, later);
        return monthStep(series, from, later);
    }
    case CursorMove::First:
        return 0;
    case CursorMove::Last:
        return count - 1;
    case CursorMove::Lowest:
        return inView == 0 ? from : lowestPoint(series, view.firstInView, view.lastInView);
    case CursorMove::Highest:
        return inView == 0 ? from : highestPoint(series, view.firstInView, view.lastInView);
    }
    return from;
}

std::size_t pointNearest(const LineSeries& series, double x)
{
    // X as its own pixel: the series' search by pixel finds values.
    const ScaleMap identity(AxisRange{0, 1}, 0, 1);
    const std::size_t count = series.count();
    const std::size_t after = series.firstPointAtOrBeyond(identity, 0, count, x);
    if (after == 0)
        return 0;
    if (after == count)
        return count - 1;
    // On a tie the earlier point wins: X of 2 and 4 with x = 3 gives 1 <= 1, so after-1.
    return x - series.x(after - 1) <= series.x(after) - x ? after - 1 : after;
}
