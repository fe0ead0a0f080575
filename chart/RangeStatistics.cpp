/*
 * Works out the statistics box's figures for a stretch of points or for a selection of period
 * bars, finds which points fall under an X range or which gap an empty view falls into, and places
 * the box on the plot. statisticsOf works on a contiguous index range through the series' sums and
 * extremes, while statisticsOfPeriods scans every point and keeps those whose day lies in the
 * chosen periods. pointsWithin and pointBeforeEmptyStretch reuse the series' search by pixel, with
 * a ScaleMap under which an X serves as its own pixel.
 */
#include "chart/RangeStatistics.h"

#include "chart/LineSeries.h"
#include "logic/Figures.h"
#include "logic/Goal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

RangeStatistics statisticsOf(const LineSeries& series, std::size_t first, std::size_t last, std::optional<double> goal)
{
    RangeStatistics statistics;
    statistics.first = first;
    statistics.last = last;
    statistics.points = last - first;
    const std::span<const double> ys = series.yValues().subspan(first, last - first);
    if (goal) {
        std::size_t atOrAboveGoal = 0;
        statistics.total = AddFigures(0, ys, *goal, atOrAboveGoal);
        statistics.atOrAboveGoal = atOrAboveGoal;
    } else {
        statistics.total = AddFigures(0, ys);
    }
    statistics.withoutFigure = series.linesWithoutFigureWithin(first, last);
    // Divides by days(), which adds the lines without a figure to the points: a total of 30 over 2
    // points and 1 such line averages 10, not 15.
    statistics.average = static_cast<long double>(statistics.total) / static_cast<long double>(statistics.days());
    // The extremes' values come from the series' summaries; their first points from a scan that
    // stops at each.
    const auto [lowest, highest] = series.yMinMax(first, last);
    // std::find stops at the first equal figure, so ties give the earliest point: for ys {3, 1, 1}
    // the lowest is first + 1.
    statistics.lowest = first + static_cast<std::size_t>(std::find(ys.begin(), ys.end(), lowest) - ys.begin());
    statistics.highest = first + static_cast<std::size_t>(std::find(ys.begin(), ys.end(), highest) - ys.begin());
    return statistics;
}

std::optional<RangeStatistics> statisticsOfPeriods(const LineSeries& series, const PeriodTotals& periods,
                                                   std::size_t firstPeriod, std::size_t lastPeriod,
                                                   std::optional<double> goal)
{
    // An empty or out-of-range selection returns before any period is indexed.
    if (firstPeriod >= lastPeriod || lastPeriod > periods.periods.size())
        return std::nullopt;
    // A weekday view's periods are weekdays; any other's are one stretch of calendar days.
    const bool weekdays = periods.kind == PeriodKind::Weekday;
    std::array<bool, 7> chosenWeekday{};
    // Fills the table only in the weekday view, using each period's key as the weekday's index
    // 0..6.
    for (std::size_t i = firstPeriod; weekdays && i < lastPeriod; ++i)
        chosenWeekday[static_cast<std::size_t>(periods.periods[i].period.key)] = true;
    // In a calendar view the chosen periods are consecutive, so one span covers them: March and
    // April give 1 March to 30 April.
    const DayRange days{DaysOf(periods.periods[firstPeriod].period).from, DaysOf(periods.periods[lastPeriod - 1].period).to};
    const auto chosen = [&](DayNumber day) {
        // Points without a day never count in any view.
        if (day == NoDay)
            return false;
        return weekdays ? chosenWeekday[static_cast<std::size_t>(WeekdayOf(day))] : day >= days.from && day <= days.to;
    };
    RangeStatistics statistics;
    std::size_t atOrAboveGoal = 0;
    const std::span<const DayNumber> pointDays = series.days();
    for (std::size_t i = 0; i < pointDays.size(); ++i) {
        if (!chosen(pointDays[i]))
            continue;
        const double figure = series.y(i);
        // The first matching point seeds first, lowest and highest, so later comparisons read a
        // real figure.
        if (statistics.points == 0) {
            statistics.first = i;
            statistics.lowest = i;
            statistics.highest = i;
        }
        statistics.last = i + 1;
        statistics.total = AddFigureQuickly(statistics.total, figure);
        // Strict comparisons keep the earliest point of equal extremes, as statisticsOf does.
        if (figure < series.y(statistics.lowest))
            statistics.lowest = i;
        if (figure > series.y(statistics.highest))
            statistics.highest = i;
        if (goal && figure >= *goal)
            ++atOrAboveGoal;
        ++statistics.points;
    }
    // With no matching point there is nothing, even where lines without a figure fall in the
    // periods.
    if (statistics.points == 0)
        return std::nullopt;
    for (const DayNumber day : series.daysWithoutFigure())
        statistics.withoutFigure += chosen(day) ? 1 : 0;
    // Set only with a goal, so goalShareLine() stays empty otherwise.
    if (goal)
        statistics.atOrAboveGoal = atOrAboveGoal;
    statistics.average = static_cast<long double>(statistics.total) / static_cast<long double>(statistics.days());
    return statistics;
}

QString goalShareLine(const RangeStatistics& statistics)
{
    if (!statistics.atOrAboveGoal)
        return {};
    return QStringLiteral("не ниже цели: ") + QString::fromStdString(GoalShareText(*statistics.atOrAboveGoal, statistics.days()));
}

std::optional<std::pair<std::size_t, std::size_t>> pointsWithin(const LineSeries& series, double fromX, double toX)
{
    if (fromX > toX)
        std::swap(fromX, toX);
    // X as its own pixel: the series' search by pixel finds values.
    const ScaleMap identity(AxisRange{0, 1}, 0, 1);
    const std::size_t n = series.count();
    const std::size_t first = series.firstPointAtOrBeyond(identity, 0, n, fromX);
    // Searching from just above toX gives one past the last point at or below it: for Xs 0, 1, 2,
    // 3 and [1, 2], first is 1 and last is 3, and a point exactly at toX is included.
    const std::size_t last = series.firstPointAtOrBeyond(identity, first, n, std::nextafter(toX, INFINITY));
    if (first >= last)
        return std::nullopt;
    return std::pair{first, last};
}

std::optional<std::size_t> pointBeforeEmptyStretch(const LineSeries& series, double fromX, double toX)
{
    if (series.empty() || pointsWithin(series, fromX, toX))
        return std::nullopt;
    const ScaleMap identity(AxisRange{0, 1}, 0, 1);
    // No point lies within, so this is the first point past the stretch; 0 means every point is
    // after it, count() that every point is before it.
    const std::size_t after = series.firstPointAtOrBeyond(identity, 0, series.count(), std::max(fromX, toX));
    if (after == 0 || after == series.count())
        return std::nullopt;
    return after - 1;
}

QRectF placeStatisticsBox(QSizeF boxSize, const QRect& plot, std::optional<QPointF> pointer)
{
    const QRectF inner = QRectF(plot.left(), plot.top(), plot.width(), plot.height())
                             .adjusted(StatisticsBoxInsetPx, StatisticsBoxInsetPx, -StatisticsBoxInsetPx, -StatisticsBoxInsetPx);
    // The clamps keep the box inside the inset plot and at zero size, never negative, on a plot
    // narrower than the insets.
    const QSizeF size(std::clamp(boxSize.width(), 0.0, std::max(0.0, inner.width())),
                      std::clamp(boxSize.height(), 0.0, std::max(0.0, inner.height())));
    // Right where the pointer is left of the middle, at the foot where it is above the middle.
    const QPointF centre = inner.center();
    // Without a pointer both tests are false, so the box sits top left.
    const bool right = pointer && pointer->x() < centre.x();
    const bool foot = pointer && pointer->y() < centre.y();
    const double x = right ? inner.right() - size.width() : inner.left();
    const double y = foot ? inner.bottom() - size.height() : inner.top();
    return {QPointF(x, y), size};
}
