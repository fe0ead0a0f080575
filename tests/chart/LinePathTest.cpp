#include "chart/LinePath.h"
#include "chart/LineSeries.h"

#include <gtest/gtest.h>

#include <cmath>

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
    EXPECT_TRUE(path.columns.empty());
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

TEST(BuildLinePath, ManyPointsBecomeOneColumnPerPixelSpanningItsValues)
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
    for (const double columnWidth : {1.0, 0.5}) {
        SCOPED_TRACE(columnWidth);
        const LinePath path = buildLinePath(series, bottom, left, Plot, columnWidth);
        const std::size_t columns = std::size_t(100 / columnWidth);
        ASSERT_EQ(path.columns.size(), columns);
        EXPECT_LE(path.segments.size(), columns + 1);
        for (std::size_t c = 0; c < columns; ++c) {
            const QRectF& column = path.columns[c];
            EXPECT_EQ(column.left(), double(c) * columnWidth);
            EXPECT_EQ(column.width(), columnWidth);
            if (std::size_t(column.left()) == 40) {
                EXPECT_EQ(column.top(), 50) << c;
                EXPECT_EQ(column.height(), columnWidth) << c;
            } else {
                EXPECT_EQ(column.top(), 0) << c;
                EXPECT_EQ(column.bottom(), 100) << c;
            }
        }
    }
}

}
