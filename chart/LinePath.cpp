#include "chart/LinePath.h"

#include "chart/ChartLayout.h"
#include "chart/LineSeries.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct Point {
    long double x;
    long double y;
};

// Liang-Barsky: the part of a segment inside the rectangle, if any.
std::optional<QLineF> clipSegment(Point a, Point b, const QRectF& r)
{
    long double t0 = 0;
    long double t1 = 1;
    const long double dx = b.x - a.x;
    const long double dy = b.y - a.y;
    const long double p[] = {-dx, dx, -dy, dy};
    const long double q[] = {a.x - r.left(), r.right() - a.x, a.y - r.top(), r.bottom() - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const long double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return std::nullopt;
    }
    return QLineF(double(a.x + t0 * dx), double(a.y + t0 * dy), double(a.x + t1 * dx), double(a.y + t1 * dy));
}

class SegmentSink {
public:
    SegmentSink(std::vector<QLineF>& out, const QRectF& clip)
        : m_out(out)
        , m_clip(clip)
    {
    }
    void add(Point a, Point b)
    {
        if (auto line = clipSegment(a, b, m_clip))
            m_out.push_back(*line);
    }

private:
    std::vector<QLineF>& m_out;
    QRectF m_clip;
};

}

LinePath buildLinePath(const LineSeries& series, const ScaleMap& bottomMap, const ScaleMap& leftMap,
                       const QRectF& clip, double columnWidthPx)
{
    LinePath path;
    std::vector<QLineF>& segments = path.segments;
    const std::size_t n = series.count();
    if (n < 2)
        return path;
    const QRectF grown = clip.adjusted(-1, -1, 1, 1);
    SegmentSink sink(segments, grown);
    columnWidthPx = std::max(columnWidthPx, 1e-3);

    // One point either side of the visible range, so the line runs out through the edges.
    std::size_t first = firstPointAtOrBeyond(series, bottomMap, 0, n, grown.left());
    std::size_t end = firstPointAtOrBeyond(series, bottomMap, first, n, std::nextafter(grown.right(), INFINITY));
    first = first > 0 ? first - 1 : 0;
    end = std::min(n, end + 1);
    if (end - first < 2)
        return path;

    const auto at = [&](std::size_t i) {
        return Point{bottomMap.toPixel(series.x(i)), leftMap.toPixel(series.y(i))};
    };
    const double columns = std::max(1.0, clip.width() / columnWidthPx);
    if (double(end - first) <= 2 * columns) {
        segments.reserve(end - first);
        Point previous = at(first);
        for (std::size_t i = first + 1; i < end; ++i) {
            const Point current = at(i);
            sink.add(previous, current);
            previous = current;
        }
        return path;
    }

    segments.reserve(std::size_t(2 * columns) + 8);
    path.columns.reserve(std::size_t(columns) + 8);
    // Whole device pixels, top row of the smallest y to bottom row of the largest, as a line covers.
    // Columns are clipped to the plot exactly, so they can be filled without a clip on the painter.
    const auto snap = [&](long double y) {
        const long double row = std::clamp<long double>(y, clip.top(), clip.bottom() - columnWidthPx);
        return std::floor(row / columnWidthPx) * columnWidthPx;
    };
    std::optional<Point> previousLast;
    std::size_t i = first;
    while (i < end) {
        const Point start = at(i);
        const long double column = std::floor((start.x - clip.left()) / columnWidthPx);
        const long double columnEnd = clip.left() + (column + 1) * columnWidthPx;
        const std::size_t next = std::max(i + 1, firstPointAtOrBeyond(series, bottomMap, i + 1, end, columnEnd));
        if (previousLast)
            sink.add(*previousLast, start);
        const Point last = at(next - 1);
        const long double columnLeft = clip.left() + column * columnWidthPx;
        if (next - i > 1 && columnLeft >= clip.left() && columnLeft < clip.right()) {
            const auto [lo, hi] = series.yMinMax(i, next);
            const long double top = snap(std::min(leftMap.toPixel(lo), leftMap.toPixel(hi)));
            const long double bottom = snap(std::max(leftMap.toPixel(lo), leftMap.toPixel(hi))) + columnWidthPx;
            path.columns.emplace_back(double(columnLeft), double(top), columnWidthPx, double(bottom - top));
        }
        previousLast = last;
        i = next;
    }
    return path;
}
