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
    int enterEdge = -1;  // The edge that cut the segment's start, or -1 for the start itself.
    int leaveEdge = -1;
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
        if (p[i] < 0 && t > t0) {
            t0 = t;
            enterEdge = i;
        } else if (p[i] > 0 && t < t1) {
            t1 = t;
            leaveEdge = i;
        }
        if (t0 > t1)
            return std::nullopt;
    }
    // Where an edge cuts the segment, the end lies on that edge exactly, and the other coordinate
    // within the rectangle. Zoomed in deep, the points lie so far away that a + t * d loses every
    // pixel of the crossing: a steep line across the plot would come out as a dot, or stick out.
    const auto pointAt = [&](long double t, int edge) {
        const long double edges[] = {r.left(), r.right(), r.top(), r.bottom()};
        long double x = std::clamp<long double>(a.x + t * dx, r.left(), r.right());
        long double y = std::clamp<long double>(a.y + t * dy, r.top(), r.bottom());
        if (edge == 0 || edge == 1)
            x = edges[edge];
        else if (edge == 2 || edge == 3)
            y = edges[edge];
        return QPointF(static_cast<double>(x), static_cast<double>(y));
    };
    return QLineF(pointAt(t0, enterEdge), pointAt(t1, leaveEdge));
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
        if (auto line = clipped(a, b))
            m_out.push_back(*line);
    }
    std::optional<QLineF> clipped(Point a, Point b) const { return clipSegment(a, b, m_clip); }
    void push(const QLineF& line) { m_out.push_back(line); }

private:
    std::vector<QLineF>& m_out;
    QRectF m_clip;
};

}

namespace {

// The points to walk: those on the plot grown by a pixel, and one either side of them, so the line
// runs out through the edges. Empty when fewer than two.
struct PointSpan {
    std::size_t first = 0;
    std::size_t end = 0;
};
PointSpan visiblePoints(const LineSeries& series, const ScaleMap& bottomMap, const QRectF& grown)
{
    const std::size_t n = series.count();
    std::size_t first = series.firstPointAtOrBeyond(bottomMap, 0, n, grown.left());
    std::size_t end = series.firstPointAtOrBeyond(bottomMap, first, n, std::nextafter(grown.right(), INFINITY));
    first = first > 0 ? first - 1 : 0;
    end = std::min(n, end + 1);
    return end - first < 2 ? PointSpan{} : PointSpan{first, end};
}

// Where few points fall on the plot: every segment between neighbours, clipped.
void joinSegments(const LineSeries& series, const ScaleMap& bottomMap, const ScaleMap& leftMap, PointSpan points,
                  SegmentSink& sink)
{
    const auto at = [&](std::size_t i) {
        return Point{bottomMap.toPixel(series.x(i)), leftMap.toPixel(series.y(i))};
    };
    Point previous = at(points.first);
    for (std::size_t i = points.first + 1; i < points.end; ++i) {
        const Point current = at(i);
        sink.add(previous, current);
        previous = current;
    }
}

// A join between two columns: the segment from a column's last point to the next one's first.
struct Join {
    Point from;
    Point to;
};

// Where more points fall on the plot than it has pixel columns: per column one stroke from the
// smallest to the largest value there, in whole device pixels, and a join from each column's last
// point to the next column's first. Strokes are clipped to the plot exactly, so they can be filled
// without a clip on the painter.
std::vector<ColumnStroke> columnStrokes(const LineSeries& series, const ScaleMap& bottomMap, const ScaleMap& leftMap,
                                        PointSpan points, const QRectF& clip, double columnWidthPx, double columns,
                                        std::vector<Join>& joins)
{
    std::vector<ColumnStroke> strokes;
    strokes.reserve(static_cast<std::size_t>(columns) + 8);
    joins.reserve(static_cast<std::size_t>(columns) + 8);
    const auto at = [&](std::size_t i) {
        return Point{bottomMap.toPixel(series.x(i)), leftMap.toPixel(series.y(i))};
    };
    // Top row of the smallest y to bottom row of the largest, as a line covers.
    const auto row = [&](long double y) {
        // A clip shorter than one device pixel has a single row: its top.
        const long double lowestTop = std::max<long double>(clip.top(), clip.bottom() - columnWidthPx);
        const long double inside = std::clamp<long double>(y, clip.top(), lowestTop);
        return static_cast<long long>(std::floor(inside / columnWidthPx));
    };
    std::optional<Point> previousLast;
    std::size_t i = points.first;
    while (i < points.end) {
        const Point start = at(i);
        const long double column = std::floor((start.x - clip.left()) / columnWidthPx);
        const long double columnEnd = clip.left() + (column + 1) * columnWidthPx;
        const std::size_t next =
            std::max(i + 1, series.firstPointAtOrBeyond(bottomMap, i + 1, points.end, columnEnd));
        if (previousLast)
            joins.push_back({*previousLast, start});
        const Point last = at(next - 1);
        if (next - i > 1 && column >= 0 && clip.left() + column * columnWidthPx < clip.right()) {
            const auto [lo, hi] = series.yMinMax(i, next);
            const long double a = leftMap.toPixel(lo);
            const long double b = leftMap.toPixel(hi);
            strokes.push_back({static_cast<long long>(column), row(std::min(a, b)), row(std::max(a, b)) + 1});
        }
        previousLast = last;
        i = next;
    }
    return strokes;
}

// Whether the strokes already hold every pixel a line of `line` can light, so drawing it adds
// nothing. The line is one pixel of the plot wide, 1 / columnWidthPx device pixels. A painter lights
// a one-device-pixel line's pixels within one pixel of the box its ends span (it steps from pixel
// centre to pixel centre and rounds), a wider one's within half its width more: so each column of
// that box grown by `reach` pixels must be stroked over all of the box's rows grown by as much.
// Only where the strokes' columns are the device's own pixel columns, so `clip.left()` on a whole
// device pixel. `rowsOf(column)` gives a column's stroked rows [top, bottom), empty where it has none.
template<typename RowsOf>
bool strokesCover(const QLineF& line, const QRectF& clip, double columnWidthPx, RowsOf rowsOf)
{
    const long long reach = static_cast<long long>(std::ceil(1 / columnWidthPx - 1e-9));
    // The line lies within the plot grown by a pixel, so doubles hold its pixels exactly enough: an
    // error of a fraction of a pixel is within the reach.
    const auto columnOf = [&](double x) { return static_cast<long long>(std::floor((x - clip.left()) / columnWidthPx)); };
    const auto rowOf = [&](double y) { return static_cast<long long>(std::floor(y / columnWidthPx)); };
    const long long firstColumn = columnOf(std::min(line.x1(), line.x2())) - reach;
    const long long lastColumn = columnOf(std::max(line.x1(), line.x2())) + reach;
    const long long topRow = rowOf(std::min(line.y1(), line.y2())) - reach;
    const long long bottomRow = rowOf(std::max(line.y1(), line.y2())) + reach;
    if (lastColumn - firstColumn > 16)
        return false;
    for (long long column = firstColumn; column <= lastColumn; ++column) {
        const auto [top, bottom] = rowsOf(column);
        if (top > topRow || bottom <= bottomRow)
            return false;
    }
    return true;
}

// The joins a painter must still draw: those that light a pixel the strokes leave empty. On a dense
// noisy line nearly every join runs inside the strokes either side of it, and a painter draws a
// pixel of a line at several times what a pixel of a column costs.
void addUncoveredJoins(const std::vector<Join>& joins, const std::vector<ColumnStroke>& strokes, const QRectF& clip,
                       double columnWidthPx, SegmentSink& sink)
{
    const double leftInPixels = clip.left() / columnWidthPx;
    const bool onDevicePixels = std::abs(leftInPixels - std::round(leftInPixels)) < 1e-6;
    // Each column's stroked rows, looked up by column: the strokes ascend, one per column at most.
    std::vector<std::pair<long long, long long>> rows;
    if (onDevicePixels && !strokes.empty()) {
        rows.assign(static_cast<std::size_t>(strokes.back().column - strokes.front().column + 1), {0, 0});
        for (const ColumnStroke& stroke : strokes)
            rows[static_cast<std::size_t>(stroke.column - strokes.front().column)] = {stroke.topRow, stroke.bottomRow};
    }
    const auto rowsOf = [&](long long column) {
        const long long k = column - (strokes.empty() ? 0 : strokes.front().column);
        return k < 0 || k >= static_cast<long long>(rows.size()) ? std::pair<long long, long long>{0, 0}
                                                                 : rows[static_cast<std::size_t>(k)];
    };
    for (const Join& join : joins) {
        const std::optional<QLineF> line = sink.clipped(join.from, join.to);
        if (!line)
            continue;
        if (!rows.empty() && strokesCover(*line, clip, columnWidthPx, rowsOf))
            continue;
        sink.push(*line);
    }
}

}

LinePath buildLinePath(const LineSeries& series, const ScaleMap& bottomMap, const ScaleMap& leftMap,
                       const QRectF& clip, double columnWidthPx)
{
    LinePath path;
    if (series.count() < 2)
        return path;
    const QRectF grown = clip.adjusted(-1, -1, 1, 1);
    SegmentSink sink(path.segments, grown);
    columnWidthPx = std::max(columnWidthPx, 1e-3);
    const PointSpan points = visiblePoints(series, bottomMap, grown);
    if (points.end == 0)
        return path;

    const double columns = std::max(1.0, clip.width() / columnWidthPx);
    if (static_cast<double>(points.end - points.first) <= 2 * columns) {
        path.segments.reserve(points.end - points.first);
        joinSegments(series, bottomMap, leftMap, points, sink);
        return path;
    }
    path.segments.reserve(static_cast<std::size_t>(2 * columns) + 8);
    std::vector<Join> joins;
    const std::vector<ColumnStroke> strokes =
        columnStrokes(series, bottomMap, leftMap, points, clip, columnWidthPx, columns, joins);
    addUncoveredJoins(joins, strokes, clip, columnWidthPx, sink);
    path.fills = fillsForStrokes(strokes, clip.left(), columnWidthPx);
    return path;
}

namespace {

// The first point in [first, last) whose Y is `value`, the smallest (or largest) Y there: a binary
// search on the running minimum (or maximum), which the series' block summaries give in logarithmic
// time, so a column of a million points costs little more than one of ten.
std::size_t firstPointWithExtreme(const LineSeries& series, std::size_t first, std::size_t last, double value,
                                  bool lowest)
{
    std::size_t low = first;
    std::size_t high = last - 1;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const auto [min, max] = series.yMinMax(first, middle + 1);
        if ((lowest ? min : max) == value)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

}

std::vector<std::size_t> thinnedPoints(const LineSeries& series, const ScaleMap& bottomMap, const QRectF& clip)
{
    std::vector<std::size_t> kept;
    if (series.count() < 2)
        return kept;
    const PointSpan points = visiblePoints(series, bottomMap, clip.adjusted(-1, -1, 1, 1));
    if (points.end == 0)
        return kept;
    // At most four points a column, and the one either side.
    kept.reserve(std::min(points.end - points.first, 4 * static_cast<std::size_t>(std::max(0.0, clip.width())) + 16));
    std::size_t i = points.first;
    while (i < points.end) {
        const long double column = std::floor(bottomMap.toPixel(series.x(i)) - clip.left());
        const std::size_t next =
            std::max(i + 1, series.firstPointAtOrBeyond(bottomMap, i + 1, points.end, clip.left() + column + 1));
        const std::size_t last = next - 1;
        std::size_t ofColumn[] = {i, i, i, last};
        if (next - i > 2) {
            const auto [min, max] = series.yMinMax(i, next);
            ofColumn[1] = firstPointWithExtreme(series, i, next, min, true);
            ofColumn[2] = firstPointWithExtreme(series, i, next, max, false);
            if (ofColumn[1] > ofColumn[2])
                std::swap(ofColumn[1], ofColumn[2]);
        }
        for (const std::size_t index : ofColumn) {
            if (kept.empty() || kept.back() != index)
                kept.push_back(index);
        }
        i = next;
    }
    return kept;
}

std::vector<QPolygonF> buildThinnedLine(const LineSeries& series, const ScaleMap& bottomMap, const ScaleMap& leftMap,
                                        const QRectF& clip)
{
    std::vector<QPolygonF> runs;
    const std::vector<std::size_t> kept = thinnedPoints(series, bottomMap, clip);
    const QRectF grown = clip.adjusted(-1, -1, 1, 1);
    const auto at = [&](std::size_t i) {
        return Point{bottomMap.toPixel(series.x(i)), leftMap.toPixel(series.y(i))};
    };
    for (std::size_t k = 1; k < kept.size(); ++k) {
        const std::optional<QLineF> line = clipSegment(at(kept[k - 1]), at(kept[k]), grown);
        if (!line)
            continue;
        // A segment that starts where the run ends goes on with it; one cut at its start begins a new run.
        if (runs.empty() || runs.back().back() != line->p1())
            runs.emplace_back(QPolygonF{line->p1()});
        if (runs.back().back() != line->p2())
            runs.back().append(line->p2());
    }
    return runs;
}

namespace {

// Walks `strokes` (ascending columns) as horizontal runs of pixels, column by column: only the
// rows where a stroke differs from its left neighbour open or close a run, so this costs what the
// strokes' ends cost, not their pixels. `openRows(from, to, column)` starts runs of rows
// [from, to) at `column`; `closeRows(from, to, column)` ends them just before it. Every run
// opened is closed, the last ones after the last stroke.
template<typename OpenRows, typename CloseRows>
void walkRuns(const std::vector<ColumnStroke>& strokes, OpenRows openRows, CloseRows closeRows)
{
    ColumnStroke previous{strokes.front().column - 1, 0, 0};
    for (std::size_t k = 0; k <= strokes.size(); ++k) {
        ColumnStroke current = k < strokes.size() ? strokes[k] : ColumnStroke{previous.column + 1, 0, 0};
        if (current.column != previous.column + 1) {
            // A gap: everything open ends after the previous column.
            closeRows(previous.topRow, previous.bottomRow, previous.column + 1);
            previous = {current.column - 1, 0, 0};
        }
        // Rows in the previous stroke but not this one end here; rows new in this one start here.
        closeRows(previous.topRow, std::min(previous.bottomRow, current.topRow), current.column);
        closeRows(std::max(previous.topRow, current.bottomRow), previous.bottomRow, current.column);
        openRows(current.topRow, std::min(current.bottomRow, previous.topRow), current.column);
        openRows(std::max(current.topRow, previous.bottomRow), current.bottomRow, current.column);
        if (current.topRow >= current.bottomRow)
            current = {current.column, 0, 0};
        previous = current;
    }
}

}

std::vector<QRectF> fillsForStrokes(const std::vector<ColumnStroke>& strokes, double left, double columnWidthPx)
{
    std::vector<QRectF> columns;
    columns.reserve(strokes.size());
    long long pixels = 0;
    long long lowestRow = 0;
    long long highestRow = 0;
    for (const ColumnStroke& stroke : strokes) {
        pixels += stroke.bottomRow - stroke.topRow;
        lowestRow = columns.empty() ? stroke.topRow : std::min(lowestRow, stroke.topRow);
        highestRow = columns.empty() ? stroke.bottomRow : std::max(highestRow, stroke.bottomRow);
        columns.emplace_back(left + static_cast<double>(stroke.column) * columnWidthPx,
                             static_cast<double>(stroke.topRow) * columnWidthPx, columnWidthPx,
                             static_cast<double>(stroke.bottomRow - stroke.topRow) * columnWidthPx);
    }
    if (strokes.empty())
        return columns;

    // A painter fills a rectangle a pixel row at a time, but each rectangle costs it about what
    // PixelsPerRectangle pixels of a column do: the runs pay only where they are that much fewer than
    // the pixels (a dense line whose columns are alike). They are counted before any is made: where
    // the strokes' ends wander, as a noisy line's do, there are hundreds of thousands of them.
    constexpr long long PixelsPerRectangle = 64;
    long long runs = 0;
    walkRuns(strokes, [](long long, long long, long long) {},
             [&](long long from, long long to, long long) { runs += std::max(0LL, to - from); });
    if (runs * PixelsPerRectangle > pixels)
        return columns;

    std::vector<long long> runStart(static_cast<std::size_t>(highestRow - lowestRow), 0);
    std::vector<QRectF> rows;
    rows.reserve(static_cast<std::size_t>(runs));
    walkRuns(
        strokes,
        [&](long long from, long long to, long long column) {
            for (long long r = from; r < to; ++r)
                runStart[static_cast<std::size_t>(r - lowestRow)] = column;
        },
        [&](long long from, long long to, long long column) {
            for (long long r = from; r < to; ++r) {
                const long long begin = runStart[static_cast<std::size_t>(r - lowestRow)];
                rows.emplace_back(left + static_cast<double>(begin) * columnWidthPx,
                                  static_cast<double>(r) * columnWidthPx,
                                  static_cast<double>(column - begin) * columnWidthPx, columnWidthPx);
            }
        });
    return rows;
}
