// What a stretch of points adds up to: the statistics against a plain loop, the points within a
// stretch of X, and where the box goes.
#include "chart/LineSeries.h"
#include "chart/RangeStatistics.h"
#include "logic/DayOfLine.h"
#include "logic/Figures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(RangeStatistics, AgreeWithAPlainLoopOverThePoints)
{
    // Figures with repeats, so the first of equal extremes counts; ranges inside one min/max block,
    // across blocks, and the whole series.
    LineSeries series;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> cents(-5000, 50000);
    for (int i = 0; i < 5000; ++i)
        series.append(i, cents(random) / 100.0, u"p");
    const std::pair<std::size_t, std::size_t> ranges[] = {{0, 1}, {3, 9}, {15, 17}, {100, 4000}, {0, 5000}, {4999, 5000}};
    for (const auto& [first, last] : ranges) {
        SCOPED_TRACE(testing::Message() << first << ".." << last);
        double total = 0;
        std::size_t lowest = first;
        std::size_t highest = first;
        for (std::size_t i = first; i < last; ++i) {
            total = AddFigure(total, series.y(i));
            lowest = series.y(i) < series.y(lowest) ? i : lowest;
            highest = series.y(i) > series.y(highest) ? i : highest;
        }
        const RangeStatistics statistics = statisticsOf(series, first, last);
        EXPECT_EQ(statistics.count(), last - first);
        EXPECT_EQ(statistics.total, total);
        EXPECT_EQ(statistics.average, static_cast<long double>(total) / (last - first));
        EXPECT_EQ(statistics.lowest, lowest);
        EXPECT_EQ(statistics.highest, highest);
    }
}

TEST(RangeStatistics, PointsWithinAStretchOfX)
{
    LineSeries series;
    for (const double x : {0.0, 1.0, 1.0, 2.5, 4.0})
        series.append(x, 1, u"p");
    using Points = std::optional<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(pointsWithin(series, 1, 2.5), (Points{{1, 4}}));
    EXPECT_EQ(pointsWithin(series, 2.5, 1), (Points{{1, 4}})) << "either order";
    EXPECT_EQ(pointsWithin(series, -10, 10), (Points{{0, 5}}));
    EXPECT_EQ(pointsWithin(series, 1.1, 2.4), Points());
    EXPECT_EQ(pointsWithin(series, 4.5, 9), Points());
    EXPECT_EQ(pointsWithin(LineSeries(), 0, 1), Points());
}

TEST(RangeStatistics, TheBoxStandsInTheCornerAwayFromThePointer)
{
    const QRect plot(QPoint(40, 20), QPoint(539, 319));  // 500 by 300, the middle at 290, 170.
    const QSizeF box(200, 100);
    EXPECT_EQ(placeStatisticsBox(box, plot, std::nullopt), QRectF(46, 26, 200, 100));
    EXPECT_EQ(placeStatisticsBox(box, plot, QPointF(100, 60)), QRectF(334, 214, 200, 100));
    EXPECT_EQ(placeStatisticsBox(box, plot, QPointF(500, 60)), QRectF(46, 214, 200, 100));
    EXPECT_EQ(placeStatisticsBox(box, plot, QPointF(500, 300)), QRectF(46, 26, 200, 100));
    EXPECT_EQ(placeStatisticsBox(box, plot, QPointF(100, 300)), QRectF(334, 26, 200, 100));
    // Never larger than the plot.
    EXPECT_EQ(placeStatisticsBox(QSizeF(900, 900), plot, std::nullopt), QRectF(46, 26, 488, 288));
}

}  // namespace
