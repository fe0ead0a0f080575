/*
 * Checks, through the public calls only, that a series keeps its points and labels in the order
 * appended, refuses a point it cannot draw while keeping the earlier ones, and answers yMinMax
 * over any span as a plain scan of y() would.
 */
#include "chart/LineSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

TEST(LineSeries, KeepsPointsAndLabelsInOrder)
{
    LineSeries series;
    EXPECT_EQ(series.xRange(), (AxisRange{0, 0}));
    series.append(0, 12.5, u"12,5");
    series.append(1, -3, u"");
    series.append(1, 40, u"Привет <b>40</b>");
    ASSERT_EQ(series.count(), 3u);
    EXPECT_EQ(series.y(1), -3);
    EXPECT_EQ(series.label(0), QStringLiteral("12,5"));
    EXPECT_EQ(series.label(1), QString());
    EXPECT_EQ(series.label(2), QString::fromUtf8("Привет <b>40</b>"));
    EXPECT_EQ(series.xRange(), (AxisRange{0, 1}));
    EXPECT_EQ(series.yRange(), (AxisRange{-3, 40}));
}

TEST(LineSeries, RefusesPointsItCannotDrawAndKeepsTheRest)
{
    LineSeries series;
    series.append(5, 1, u"a");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(series.append(4, 1, u"back"), ChartError);
    EXPECT_THROW(series.append(6, nan, u"nan"), ChartError);
    EXPECT_THROW(series.append(INFINITY, 1, u"inf"), ChartError);
    // After three refused appends, this one lands at index 1, so the refusals left nothing behind.
    series.append(6, 2, u"b");
    ASSERT_EQ(series.count(), 2u);
    EXPECT_EQ(series.label(1), QStringLiteral("b"));
    EXPECT_EQ(series.yRange(), (AxisRange{1, 2}));
}

TEST(LineSeries, RangeMinMaxMatchesAPlainScan)
{
    // Enough points for three summary levels; spans that start and end off the block edges.
    LineSeries series;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1000, 1000);
    for (int i = 0; i < 70000; ++i)
        series.append(i, value(random), u"x");
    std::uniform_int_distribution<std::size_t> index(0, series.count() - 1);
    for (int q = 0; q < 300; ++q) {
        std::size_t a = index(random);
        std::size_t b = index(random);
        if (a > b)
            std::swap(a, b);
        // Made exclusive after ordering, so [a, b) is never empty: a == b before this gives a
        // single point.
        ++b;
        double lo = INFINITY;
        double hi = -INFINITY;
        for (std::size_t i = a; i < b; ++i)
            lo = std::min(lo, series.y(i)), hi = std::max(hi, series.y(i));
        const auto [foundLo, foundHi] = series.yMinMax(a, b);
        ASSERT_EQ(foundLo, lo) << a << ".." << b;
        ASSERT_EQ(foundHi, hi) << a << ".." << b;
    }
    // The whole series must give exactly yRange(), so both paths keep the same extremes.
    const auto [allLo, allHi] = series.yMinMax(0, series.count());
    EXPECT_EQ(allLo, series.yRange().min);
    EXPECT_EQ(allHi, series.yRange().max);
}

}
