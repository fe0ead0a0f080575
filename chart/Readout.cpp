#include "chart/Readout.h"

#include "chart/LineSeries.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qsizetype LongestLabelShown = 80;

// The point nearest the value `x`: the index itself when X is the index, else a binary search.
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
                                        QPointF pointer, double reachPx)
{
    // The plot's pixels run from left() to right() and top() to bottom(), edges included.
    const bool onPlot = pointer.x() >= plot.left() && pointer.x() <= plot.right() && pointer.y() >= plot.top()
                        && pointer.y() <= plot.bottom();
    if (series.empty() || !onPlot)
        return std::nullopt;
    const std::size_t index = nearestByX(series, bottomMap, pointer.x());
    // X is the index itself where that holds: nothing is read from the points' arrays, so the cost is
    // the same at any number of points.
    const double x = series.xIsIndex() ? static_cast<double>(index) : series.x(index);
    const long double column = bottomMap.toPixel(x);
    if (!(std::fabs(column - pointer.x()) <= reachPx) || column < plot.left() || column > plot.right())
        return std::nullopt;
    return index;
}

QString readoutText(const LineSeries& series, std::size_t index)
{
    QString label = series.label(index);
    if (label.size() > LongestLabelShown)
        label = label.left(LongestLabelShown - 1) + u'…';
    return QStringLiteral("Точка %1: %2").arg(index + 1).arg(label);
}
