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
    const std::vector<QLineF> path = buildLinePath(series, bottom, left, Plot, 1);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0], QLineF(0, 100, 50, 0));
    EXPECT_EQ(path[1], QLineF(50, 0, 100, 50));
}

TEST(BuildLinePath, SinglePointDrawsNothing)
{
    LineSeries series;
    series.append(0, 1, u"");
    EXPECT_TRUE(buildLinePath(series, ScaleMap({0, 0}, 0, 100), ScaleMap({1, 1}, 100, 0), Plot, 1).empty());
}

TEST(BuildLinePath, ClipsToThePlotGrownByAPixel)
{
    // Zoomed far in: the points lie a hundred million pixels away, the line crosses the plot.
    LineSeries series;
    series.append(0, -1e6, u"");
    series.append(1, 1e6, u"");
    const std::vector<QLineF> path =
        buildLinePath(series, ScaleMap({0.4999, 0.5001}, 0, 100), ScaleMap({-1, 1}, 100, 0), Plot, 1);
    ASSERT_EQ(path.size(), 1u);
    const QRectF grown = Plot.adjusted(-1, -1, 1, 1);
    for (const QPointF& end : {path[0].p1(), path[0].p2()})
        EXPECT_TRUE(grown.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(end)) << end.x() << "," << end.y();
    EXPECT_NEAR(path[0].center().x(), 50, 1e-6);
}

TEST(BuildLinePath, ManyPointsBecomeOneStrokePerColumnSpanningItsValues)
{
    // A hundred points per column, swinging between -1 and 1 except one column that stays flat.
    LineSeries series;
    const std::size_t points = 100 * 100;
    for (std::size_t i = 0; i < points; ++i) {
        const bool flatColumn = i / 100 == 40;
        series.append(double(i), flatColumn ? 0.0 : (i % 2 ? 1.0 : -1.0), u"");
    }
    const ScaleMap bottom({0, double(points)}, 0, 100);
    const ScaleMap left({-1, 1}, 100, 0);
    const std::vector<QLineF> path = buildLinePath(series, bottom, left, Plot, 1);
    EXPECT_LE(path.size(), 3u * 101);
    // Every swinging column is covered from top to bottom; the flat one only at the middle.
    for (int column = 0; column < 100; ++column) {
        double top = INFINITY;
        double low = -INFINITY;
        for (const QLineF& line : path) {
            if (std::floor(std::min(line.x1(), line.x2())) != column || line.x1() != line.x2())
                continue;
            top = std::min({top, line.y1(), line.y2()});
            low = std::max({low, line.y1(), line.y2()});
        }
        SCOPED_TRACE(column);
        if (column == 40) {
            EXPECT_EQ(top, 50);
            EXPECT_EQ(low, 50);
        } else {
            EXPECT_EQ(top, 0);
            EXPECT_EQ(low, 100);
        }
    }
}

}
