#include "chart/LinePath.h"
#include "chart/LineSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>

namespace {

const QRectF Plot(0, 0, 100, 100);

TEST(BuildLinePath, JoinsFewPointsDirectly)
{
    LineSeries series;
    series.append(0, 0, u"");
    series.append(1, 10, u"");
    series.append(2, 5, u"");
    const ScaleMap bottom({0, 2}, 0, 100);
    const ScaleMap left({0, 10}, 100, 0);
    const std::vector<QLineF> path = buildLinePath(series, bottom, left, Plot, 1).segments;
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0], QLineF(0, 100, 50, 0));
    EXPECT_EQ(path[1], QLineF(50, 0, 100, 50));
}

TEST(BuildLinePath, SinglePointDrawsNothing)
{
    LineSeries series;
    series.append(0, 1, u"");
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
    const std::size_t points = 100 * 100;
    for (std::size_t i = 0; i < points; ++i) {
        const bool flatColumn = i / 100 == 40;
        series.append(double(i), flatColumn ? 0.0 : (i % 2 ? 1.0 : -1.0), u"");
    }
    const ScaleMap bottom({0, double(points)}, 0, 100);
    const ScaleMap left({-1, 1}, 100, 0);
    for (const double pixel : {1.0, 0.5}) {
        SCOPED_TRACE(pixel);
        const LinePath path = buildLinePath(series, bottom, left, Plot, pixel);
        const long long columns = std::llround(100 / pixel);
        EXPECT_LE(path.segments.size(), std::size_t(columns) + 1);
        std::set<std::pair<long long, long long>> expected;
        for (long long c = 0; c < columns; ++c) {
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
    const LinePath path = buildLinePath(series, ScaleMap({0, 999}, 0, 100), ScaleMap({0, 1}, 10.5, 10), flat, 1);
    ASSERT_FALSE(path.fills.empty());
    for (const QRectF& fill : path.fills) {
        EXPECT_EQ(fill.top(), 10);
        EXPECT_EQ(fill.height(), 1);
    }
}

TEST(FillsForStrokes, CoverExactlyTheStrokesPixelsEitherWay)
{
    std::mt19937 random(3);
    const auto strokesOf = [&](int height, int jitter, bool gaps) {
        std::uniform_int_distribution<int> wobble(0, jitter);
        std::bernoulli_distribution skip(gaps ? 0.1 : 0.0);
        std::vector<ColumnStroke> strokes;
        for (long long c = 0; c < 200; ++c) {
            if (skip(random))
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
        bool gaps;
        bool asRows;
    };
    const Case cases[] = {
        {"long_alike_strokes_as_rows", 300, 3, false, true},
        {"long_strokes_with_gaps_as_rows", 300, 3, true, true},
        {"short_wandering_strokes_as_columns", 2, 40, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ColumnStroke> strokes = strokesOf(c.height, c.jitter, c.gaps);
        std::set<std::pair<long long, long long>> expected;
        for (const ColumnStroke& s : strokes)
            for (long long r = s.topRow; r < s.bottomRow; ++r)
                expected.insert({s.column, r});
        const std::vector<QRectF> fills = fillsForStrokes(strokes, 0, 1);
        EXPECT_EQ(coveredPixels(fills, 1), expected);
        EXPECT_EQ(fills.size() != strokes.size(), c.asRows);
    }
}

}
