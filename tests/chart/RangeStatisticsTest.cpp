// What a stretch of points adds up to: the statistics against a plain loop, the points within a
// stretch of X, and where the box goes.
#include "chart/LineSeries.h"
#include "chart/RangeStatistics.h"
#include "logic/DayOfLine.h"
#include "logic/Figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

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

// A selection of bars stands for the days in their periods: the points on those days in their
// order, and the lines without a figure on them, whatever the order of the days.
TEST(RangeStatistics, OfPeriodsAreThoseOfTheirDays)
{
    const DayNumber mar1 = *DayNumberOf({2026, 3, 1});
    LineSeries series;
    // 1 March (a Sunday), 2 April, 30 March, 3 May, 15 February, written out of order.
    const DayNumber days[] = {mar1, mar1 + 32, mar1 + 29, mar1 + 63, mar1 - 14};
    const double figures[] = {10, 20.5, 7, 100, 3};
    for (std::size_t i = 0; i < 5; ++i)
        series.append(double(i), figures[i], u"x", days[i]);
    const DayNumber withoutFigure[] = {mar1 + 5, mar1 + 40, NoDay};
    series.addLinesWithoutFigure(4, withoutFigure);
    std::vector<double> ys(series.yValues().begin(), series.yValues().end());
    const PeriodTotals months = TotalsByPeriod(ys, series.days(), PeriodKind::Month, series.daysWithoutFigure());
    ASSERT_EQ(months.periods.size(), 4u);  // February to May
    // March and April: the points of 1 March, 2 April and 30 March, and the two lines without a figure.
    const std::optional<RangeStatistics> marchApril = statisticsOfPeriods(series, months, 1, 3);
    ASSERT_TRUE(marchApril);
    EXPECT_EQ(marchApril->count(), 3u);
    EXPECT_EQ(marchApril->days(), 5u);
    EXPECT_EQ(marchApril->total, AddFigure(AddFigure(10, 20.5), 7));
    EXPECT_EQ(marchApril->average, static_cast<long double>(37.5) / 5);
    EXPECT_EQ(marchApril->first, 0u);
    EXPECT_EQ(marchApril->last, 3u);
    EXPECT_EQ(marchApril->lowest, 2u);
    EXPECT_EQ(marchApril->highest, 1u);
    // Its days are those of the two months' totals.
    EXPECT_EQ(marchApril->days(), months.periods[1].days + months.periods[2].days);
    EXPECT_FALSE(statisticsOfPeriods(series, months, 2, 2));
    // Weekdays: 1 March, 3 May and 15 February are Sundays.
    const PeriodTotals weekdays = TotalsByPeriod(ys, series.days(), PeriodKind::Weekday, series.daysWithoutFigure());
    const auto sunday = std::find_if(weekdays.periods.begin(), weekdays.periods.end(),
                                     [](const PeriodTotal& total) { return total.period.key == 6; });
    ASSERT_NE(sunday, weekdays.periods.end());
    const std::size_t index = static_cast<std::size_t>(sunday - weekdays.periods.begin());
    const std::optional<RangeStatistics> sundays = statisticsOfPeriods(series, weekdays, index, index + 1);
    ASSERT_TRUE(sundays);
    EXPECT_EQ(sundays->count(), 3u);
    EXPECT_EQ(sundays->total, 113.0);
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

namespace {

TEST(PointBeforeEmptyStretch, OnlyWherePointsLieOnBothSides)
{
    LineSeries series;
    for (const double x : {0.0, 10.0, 11.0, 50.0})
        series.append(x, 1, u"p");
    const struct {
        const char* name;
        double from;
        double to;
        std::optional<std::size_t> before;
    } rows[] = {
        {"between_the_first_two", 2, 8, 0},
        {"deep_between_two_near_points", 10.2, 10.8, 1},
        {"either_order", 30, 20, 2},
        {"a_point_at_its_end", 5, 10, std::nullopt},
        {"before_every_point", -5, -1, std::nullopt},
        {"after_every_point", 51, 60, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(pointBeforeEmptyStretch(series, row.from, row.to), row.before) << row.name;
    EXPECT_EQ(pointBeforeEmptyStretch(LineSeries(), 1, 2), std::nullopt) << "no points";
}

}
