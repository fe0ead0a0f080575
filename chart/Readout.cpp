#include "chart/Readout.h"

#include "chart/LineSeries.h"

#include <algorithm>
#include <cmath>

namespace {

// The point nearest the value at `pixel`: the index itself when X is the index, else a binary search.
std::size_t nearestByX(const LineSeries& series, const ScaleMap& bottomMap, long double pixel)
{
    const std::size_t n = series.count();
    if (series.xIsIndex()) {
        const long double x = std::clamp<long double>(bottomMap.toValue(pixel), 0, static_cast<long double>(n - 1));
        return static_cast<std::size_t>(std::llround(x));
    }
    const std::size_t after = series.firstPointAtOrBeyond(bottomMap, 0, n, pixel);
    if (after == 0)
        return 0;
    if (after == n)
        return n - 1;
    const long double before = pixel - bottomMap.toPixel(series.x(after - 1));
    const long double beyond = bottomMap.toPixel(series.x(after)) - pixel;
    return before <= beyond ? after - 1 : after;
}

}

std::optional<std::size_t> readoutPoint(const LineSeries& series, const ScaleMap& bottomMap, const QRect& plot,
                                        QPointF pointer)
{
    // The plot's pixels run from left() to right() and top() to bottom(), edges included.
    const bool onPlot = pointer.x() >= plot.left() && pointer.x() <= plot.right() && pointer.y() >= plot.top()
                        && pointer.y() <= plot.bottom();
    if (series.empty() || !onPlot)
        return std::nullopt;
    const std::size_t n = series.count();
    const auto column = [&](std::size_t index) { return bottomMap.toPixel(series.x(index)); };
    std::size_t index = nearestByX(series, bottomMap, pointer.x());
    // The nearest point may stand just off the plot, beside the pointer at the plot's edge; then the
    // nearest on it is the first one inside that edge, if any point stands on the plot at all.
    if (column(index) < plot.left()) {
        index = series.firstPointAtOrBeyond(bottomMap, index, n, plot.left());
        if (index == n)
            return std::nullopt;
    } else if (column(index) > plot.right()) {
        const std::size_t beyond = series.firstPointAtOrBeyond(bottomMap, 0, index + 1, std::nextafter(plot.right(), INFINITY));
        if (beyond == 0)
            return std::nullopt;
        index = beyond - 1;
    }
    if (!(column(index) >= plot.left() && column(index) <= plot.right()))
        return std::nullopt;
    return index;
}

ReadoutMarks placeReadout(QPointF point, QSizeF textSize, const QRect& plot)
{
    ReadoutMarks marks;
    marks.guideX = point.x();
    marks.ring = point;
    const double left = plot.left();
    const double right = plot.right() + 1.0;
    const double top = plot.top();
    const double bottom = plot.bottom() + 1.0;
    const double width = std::min(textSize.width(), right - left);
    const double height = std::min(textSize.height(), bottom - top);
    double x = point.x() + ReadoutTextGapPx;
    if (x + width > right)
        x = point.x() - ReadoutTextGapPx - width;
    x = std::clamp(x, left, right - width);
    // Level with the point, a little above it so that the line leaving it stays in view.
    const double y = std::clamp(point.y() - height - ReadoutTextGapPx / 2, top, bottom - height);
    marks.textBox = QRectF(x, y, width, height);
    return marks;
}
