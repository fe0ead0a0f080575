/*
 * Checks how a LineSeries becomes drawable geometry once ScaleMap objects have turned values into
 * plot pixels. A few points are joined by straight segments, while dense series become fill
 * rectangles, one span per device pixel column from its lowest to its highest value. Lines are
 * clipped to the plot grown by a pixel, and thinning keeps each column's first, lowest, highest
 * and last point. A thinned line splits into runs where it leaves the plot, and column strokes are
 * covered either column by column or by row rectangles, never covering a pixel twice.
 */
#include "chart/LinePath.h"
#include "chart/LineSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>

namespace {

// The shared 100 by 100 plot; each test's vertical map runs from 100 down to 0 so that larger
// values stand higher.
const QRectF Plot(0, 0, 100, 100);

TEST(BuildLinePath, JoinsFewPointsDirectly)
{
    LineSeries series;
    series.append(0, 0, u"");
    series.append(1, 10, u"");
    series.append(2, 5, u"");
    // Maps X 0 to 2 onto pixels 0 to 100 and Y 0 to 10 onto 100 to 0, so the point (1, 10) lands
    // at (50, 0).
    const ScaleMap bottom({0, 2}, 0, 100);
    const ScaleMap left({0, 10}, 100, 0);
    // The last argument is the size of one device pixel in plot units, as the dense test below
    // shows by dividing by it.
    const std::vector<QLineF> path = buildLinePath(series, bottom, left, Plot, 1).segments;
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0], QLineF(0, 100, 50, 0));
    EXPECT_EQ(path[1], QLineF(50, 0, 100, 50));
}

TEST(BuildLinePath, SinglePointDrawsNothing)
{
    LineSeries series;
    series.append(0, 1, u"");
    // Both ranges have zero width here; one point still gives neither segments nor fills.
    const LinePath path = buildLinePath(series, ScaleMap({0, 0}, 0, 100), ScaleMap({1, 1}, 100, 0), Plot, 1);
    EXPECT_TRUE(path.segments.empty());
    EXPECT_TRUE(path.fills.empty());
}

TEST(BuildLinePath, ClipsToThePlotGrownByAPixel)
{
    // Zoomed far in: the points lie a hundred million pixels away, the line crosses the plot.
    LineSeries series;
    series.append(0, -1e6, u"");
    series.append(1, 1e6, u"");
    const std::vector<QLineF> path =
        buildLinePath(series, ScaleMap({0.4999, 0.5001}, 0, 100), ScaleMap({-1, 1}, 100, 0), Plot, 1).segments;
    ASSERT_EQ(path.size(), 1u);
    const QRectF grown = Plot.adjusted(-1, -1, 1, 1);
    for (const QPointF& end : {path[0].p1(), path[0].p2()})
        EXPECT_TRUE(grown.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(end)) << end.x() << "," << end.y();
    EXPECT_NEAR(path[0].center().x(), 50, 1e-6);
}

TEST(BuildLinePath, SteepLineFarBeyondThePlotCrossesItEdgeToEdge)
{
    // Zoomed in on a ten-billionth of the values: the points lie 1e312 pixels above and below, where
    // extended precision holds no pixel, yet the line between them still crosses the whole plot.
    LineSeries series;
    series.append(0, -1e300, u"");
    series.append(1, 1e300, u"");
    const std::vector<QLineF> path =
        buildLinePath(series, ScaleMap({0, 1}, 0, 100), ScaleMap({0, 1e-10}, 100, 0), Plot, 1).segments;
    ASSERT_EQ(path.size(), 1u);
    // In through the bottom edge of the plot grown by a pixel, out through its top, at mid-width.
    EXPECT_EQ(path[0], QLineF(50, 101, 50, -1));
}

// The device pixels a set of fills covers, as (column, row) pairs.
std::set<std::pair<long long, long long>> coveredPixels(const std::vector<QRectF>& fills, double pixel)
{
    // Turns each fill's edges into device pixel indices by dividing by the pixel size and
    // rounding; a pixel covered by two fills fails the test, so fills must not overlap.
    std::set<std::pair<long long, long long>> pixels;
    for (const QRectF& fill : fills)
        for (long long c = std::llround(fill.left() / pixel); c < std::llround(fill.right() / pixel); ++c)
            for (long long r = std::llround(fill.top() / pixel); r < std::llround(fill.bottom() / pixel); ++r)
                EXPECT_TRUE(pixels.insert({c, r}).second) << "pixel filled twice";
    return pixels;
}

TEST(BuildLinePath, ManyPointsFillEachPixelColumnFromItsSmallestToItsLargestValue)
{
    // A hundred points per pixel, swinging between -1 and 1, except one pixel that stays at 0.
    LineSeries series;
    // Ten thousand X values over 100 pixels put a hundred points in each column; the points 4000
    // to 4099 form the flat column 40.
    const std::size_t points = 100 * 100;
    for (std::size_t i = 0; i < points; ++i) {
        const bool flatColumn = i / 100 == 40;
        series.append(double(i), flatColumn ? 0.0 : (i % 2 ? 1.0 : -1.0), u"");
    }
    const ScaleMap bottom({0, double(points)}, 0, 100);
    const ScaleMap left({-1, 1}, 100, 0);
    // At a half pixel each plot column holds two device columns and the plot is 200 device rows
    // high.
    for (const double pixel : {1.0, 0.5}) {
        SCOPED_TRACE(pixel);
        const LinePath path = buildLinePath(series, bottom, left, Plot, pixel);
        const long long columns = std::llround(100 / pixel);
        // Dense data comes out as fills, with at most one segment a device column plus one.
        EXPECT_LE(path.segments.size(), std::size_t(columns) + 1);
        std::set<std::pair<long long, long long>> expected;
        for (long long c = 0; c < columns; ++c) {
            // Device column c starts at c * pixel, so the flat column is device column 40 at one
            // pixel and 80 and 81 at a half; value 0 maps to 50, device row 50 / pixel, and only
            // that row is filled there. Other columns fill every row, counted by columns because
            // the plot is square.
            const bool flat = (long long)(double(c) * pixel) == 40;
            for (long long r = flat ? std::llround(50 / pixel) : 0; r < (flat ? std::llround(50 / pixel) + 1 : columns); ++r)
                expected.insert({c, r});
        }
        EXPECT_EQ(coveredPixels(path.fills, pixel), expected);
    }
}

TEST(BuildLinePath, APlotShorterThanOnePixelFillsItsOneRow)
{
    // A window shrunk until the plot is half a pixel high: every column is the plot's top row.
    LineSeries series;
    for (int i = 0; i < 1000; ++i)
        series.append(i, i % 2, u"");
    const QRectF flat(0, 10, 100, 0.5);
    // Values 0 and 1 map to rows 10.5 and 10, both inside the one device row that starts at 10.
    const LinePath path = buildLinePath(series, ScaleMap({0, 999}, 0, 100), ScaleMap({0, 1}, 10.5, 10), flat, 1);
    ASSERT_FALSE(path.fills.empty());
    for (const QRectF& fill : path.fills) {
        EXPECT_EQ(fill.top(), 10);
        EXPECT_EQ(fill.height(), 1);
    }
}

TEST(ThinnedPoints, KeepEachColumnsFirstLowestHighestAndLastInOrder)
{
    struct Case {
        const char* name;
        std::vector<double> xs;
        std::vector<double> ys;
        AxisRange bottom;  // Mapped onto the plot's 100 pixels.
        std::vector<std::size_t> kept;
    };
    const AxisRange pixels{0, 100};
    // Within one column the lowest and highest keep the series' order: in the first case the
    // values 5, 2, 8, 1, 9, 6 keep index 0, the lowest 1 at 3, the highest 9 at 4 and the last at
    // 5.
    const Case cases[] = {
        {"one_column_lowest_before_highest", {50, 50.1, 50.2, 50.3, 50.4, 50.5}, {5, 2, 8, 1, 9, 6}, pixels, {0, 3, 4, 5}},
        {"one_column_highest_before_lowest", {50, 50.2, 50.4, 50.6, 50.8}, {5, 9, 1, 6, 4}, pixels, {0, 1, 2, 4}},
        {"a_repeated_extreme_keeps_its_first", {50, 50.1, 50.2, 50.3, 50.4, 50.5}, {5, 1, 9, 1, 9, 6}, pixels, {0, 1, 2, 5}},
        {"extremes_at_the_ends_are_kept_once", {50, 50.3, 50.6, 50.9}, {1, 5, 3, 9}, pixels, {0, 3}},
        {"points_across_columns", {10, 10.5, 20, 20.2, 20.4, 20.6, 20.8, 30}, {0, 1, 5, 3, 7, 2, 4, 0}, pixels,
         {0, 1, 2, 4, 5, 6, 7}},
        // x 4 and 5 lie on the plot's edges, a hundred pixels apart: one point either side is kept.
        {"only_the_visible_range_and_one_either_side", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1},
         {4, 5}, {3, 4, 5, 6}},
        {"a_single_point_draws_nothing", {50}, {1}, pixels, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineSeries series;
        for (std::size_t i = 0; i < c.xs.size(); ++i)
            series.append(c.xs[i], c.ys[i], u"");
        // Only the bottom map decides which column a point falls in; the values just pick the
        // lowest and highest.
        EXPECT_EQ(thinnedPoints(series, ScaleMap(c.bottom, 0, 100), Plot), c.kept);
    }
}

TEST(ThinnedPoints, ManyPointsAColumnAgreeWithAWalkOverEachColumn)
{
    // Hundreds of points a column, so the lowest and highest are found through the block summaries.
    LineSeries series;
    // A fixed seed makes the series the same on every run; rounding to whole numbers lets values
    // repeat.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1000, 1000);
    const std::size_t points = 37'000;
    for (std::size_t i = 0; i < points; ++i)
        series.append(double(i), std::round(value(random)), u"");
    // The last X, 36999, maps to exactly 100, so it forms a column of its own: 101 columns in all,
    // hence the bound of four points each.
    const ScaleMap bottom({0, double(points - 1)}, 0, 100);
    std::vector<std::size_t> expected;
    std::size_t first = 0;
    while (first < points) {
        const long double column = std::floor(bottom.toPixel(double(first)));
        std::size_t end = first;
        std::size_t lowest = first;
        std::size_t highest = first;
        // Strict comparisons keep the first of repeated extremes, as thinnedPoints does.
        for (; end < points && std::floor(bottom.toPixel(double(end))) == column; ++end) {
            lowest = series.y(end) < series.y(lowest) ? end : lowest;
            highest = series.y(end) > series.y(highest) ? end : highest;
        }
        // These four indices never decrease, so equal ones stand side by side and comparing with
        // the last kept drops them.
        for (const std::size_t kept : {first, std::min(lowest, highest), std::max(lowest, highest), end - 1})
            if (expected.empty() || expected.back() != kept)
                expected.push_back(kept);
        first = end;
    }
    const std::vector<std::size_t> kept = thinnedPoints(series, bottom, Plot);
    EXPECT_LE(kept.size(), 4u * 101);
    EXPECT_EQ(kept, expected);
}

TEST(BuildThinnedLine, SplitsIntoRunsWhereTheLineLeavesThePlot)
{
    // The middle point lies far below the plot: the line runs out through the bottom and back in.
    LineSeries series;
    // Appending at the current count gives X 0 to 4, which map to 0, 25, 50, 75 and 100.
    for (const double y : {50.0, 50.0, -1e6, 50.0, 50.0})
        series.append(series.count(), y, u"");
    const std::vector<QPolygonF> runs = buildThinnedLine(series, ScaleMap({0, 4}, 0, 100), ScaleMap({0, 100}, 100, 0), Plot);
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].size(), 3);
    ASSERT_EQ(runs[1].size(), 3);
    EXPECT_EQ(runs[0].front(), QPointF(0, 50));
    EXPECT_EQ(runs[0].back().y(), 101) << "out through the bottom of the plot grown by a pixel";
    EXPECT_EQ(runs[1].front().y(), 101);
    EXPECT_EQ(runs[1].back(), QPointF(100, 50));
}

TEST(FillsForStrokes, CoverExactlyTheStrokesPixelsEitherWay)
{
    std::mt19937 random(3);
    // Each stroke's top lies 10 to 10 + jitter rows down and its bottom, exclusive, a further
    // height plus up to jitter rows; the last column of every gapEvery is left out.
    const auto strokesOf = [&](int height, int jitter, int gapEvery) {
        std::uniform_int_distribution<int> wobble(0, jitter);
        const auto skip = [&](long long c) { return gapEvery != 0 && c % gapEvery == gapEvery - 1; };
        std::vector<ColumnStroke> strokes;
        for (long long c = 0; c < 200; ++c) {
            if (skip(c))
                continue;
            const long long top = 10 + wobble(random);
            strokes.push_back({c, top, top + height + wobble(random)});
        }
        return strokes;
    };
    struct Case {
        const char* name;
        int height;
        int jitter;
        int gapEvery;  // Every gapEvery-th column has no stroke; 0 for none.
        bool asRows;
    };
    const Case cases[] = {
        {"long_alike_strokes_as_rows", 300, 3, 0, true},
        {"long_strokes_with_gaps_as_rows", 1000, 3, 100, true},
        {"long_strokes_with_many_gaps_as_columns", 300, 3, 10, false},
        {"short_wandering_strokes_as_columns", 2, 40, 0, false},
        {"long_strokes_with_wandering_ends_as_columns", 100, 300, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ColumnStroke> strokes = strokesOf(c.height, c.jitter, c.gapEvery);
        std::set<std::pair<long long, long long>> expected;
        for (const ColumnStroke& s : strokes)
            for (long long r = s.topRow; r < s.bottomRow; ++r)
                expected.insert({s.column, r});
        const std::vector<QRectF> fills = fillsForStrokes(strokes, 0, 1);
        EXPECT_EQ(coveredPixels(fills, 1), expected);
        // One rectangle per stroke means the strokes were covered as columns; any other count
        // means rows were used.
        EXPECT_EQ(fills.size() != strokes.size(), c.asRows);
    }
}

}
