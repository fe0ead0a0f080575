#include "chart/RangeStatistics.h"

#include "chart/LineSeries.h"
#include "logic/Figures.h"

#include <algorithm>
#include <cmath>
#include <limits>

RangeStatistics statisticsOf(const LineSeries& series, std::size_t first, std::size_t last)
{
    RangeStatistics statistics;
    statistics.first = first;
    statistics.last = last;
    const std::span<const double> ys = series.yValues().subspan(first, last - first);
    statistics.total = AddFigures(0, ys);
    statistics.withoutFigure = series.linesWithoutFigureWithin(first, last);
    statistics.average = static_cast<long double>(statistics.total) / static_cast<long double>(statistics.days());
    // The extremes' values come from the series' summaries; their first points from a scan that
    // stops at each.
    const auto [lowest, highest] = series.yMinMax(first, last);
    statistics.lowest = first + static_cast<std::size_t>(std::find(ys.begin(), ys.end(), lowest) - ys.begin());
    statistics.highest = first + static_cast<std::size_t>(std::find(ys.begin(), ys.end(), highest) - ys.begin());
    return statistics;
}

std::optional<std::pair<std::size_t, std::size_t>> pointsWithin(const LineSeries& series, double fromX, double toX)
{
    if (fromX > toX)
        std::swap(fromX, toX);
    // X as its own pixel: the series' search by pixel finds values.
    const ScaleMap identity(AxisRange{0, 1}, 0, 1);
    const std::size_t n = series.count();
    const std::size_t first = series.firstPointAtOrBeyond(identity, 0, n, fromX);
    const std::size_t last = series.firstPointAtOrBeyond(identity, first, n, std::nextafter(toX, INFINITY));
    if (first >= last)
        return std::nullopt;
    return std::pair{first, last};
}

QRectF placeStatisticsBox(QSizeF boxSize, const QRect& plot, std::optional<QPointF> pointer)
{
    const QRectF inner = QRectF(plot.left(), plot.top(), plot.width(), plot.height())
                             .adjusted(StatisticsBoxInsetPx, StatisticsBoxInsetPx, -StatisticsBoxInsetPx, -StatisticsBoxInsetPx);
    const QSizeF size(std::clamp(boxSize.width(), 0.0, std::max(0.0, inner.width())),
                      std::clamp(boxSize.height(), 0.0, std::max(0.0, inner.height())));
    // Right where the pointer is left of the middle, at the foot where it is above the middle.
    const QPointF centre = inner.center();
    const bool right = pointer && pointer->x() < centre.x();
    const bool foot = pointer && pointer->y() < centre.y();
    const double x = right ? inner.right() - size.width() : inner.left();
    const double y = foot ? inner.bottom() - size.height() : inner.top();
    return {QPointF(x, y), size};
}
