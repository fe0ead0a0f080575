// How a series keeps its points lean: X only once it differs from the index, labels in one byte
// a character where they can be, and found through blocks of points.
#include "chart/LineSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(LineSeriesStorage, LabelsComeBackAsAppendedWhateverTheirCharacters)
{
    struct Case {
        const char* name;
        QString label;
    };
    const Case cases[] = {
        {"ascii", QStringLiteral("12.50")},
        {"latin1_beyond_ascii", QString::fromUtf8("1\u00a0234,5 \u00e9\u00ff")},
        {"cyrillic_is_wide", QString::fromUtf8("\u0441\u0442\u043e 5")},
        {"one_wide_character_among_latin1", QString::fromUtf8("\u00e9\u20ac")},
        {"empty", QString()},
    };
    LineSeries series;
    // Over two thousand points, so labels of every kind sit across the blocks they are found by.
    for (int round = 0; round < 450; ++round) {
        for (const Case& c : cases)
            series.append(static_cast<double>(series.count()), round, c.label);
    }
    ASSERT_EQ(series.count(), 2250u);
    for (std::size_t i = 0; i < series.count(); ++i) {
        const Case& c = cases[i % 5];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(series.label(i), c.label) << "point " << i;
    }
}

TEST(LineSeriesStorage, Latin1LabelsReadAsTheirCharacters)
{
    LineSeries series;
    series.append(0, 1, QLatin1StringView("7,25"));
    series.append(1, 2, QLatin1StringView("\xe9t\xe9"));
    series.appendAtIndex(3, QLatin1StringView("x\xa0y"));
    EXPECT_EQ(series.label(0), QStringLiteral("7,25"));
    EXPECT_EQ(series.label(1), QString::fromUtf8("\u00e9t\u00e9"));
    EXPECT_EQ(series.label(2), QString::fromUtf8("x\u00a0y"));
    EXPECT_EQ(series.x(2), 2.0);
}

TEST(LineSeriesStorage, AnXOffTheIndexKeepsEveryEarlierX)
{
    LineSeries series;
    for (int i = 0; i < 20; ++i)
        series.appendAtIndex(i * 10, QLatin1StringView("p"));
    EXPECT_TRUE(series.xIsIndex());
    series.append(20.5, -1, u"off");
    series.appendAtIndex(4, QLatin1StringView("after"));
    ASSERT_EQ(series.count(), 22u);
    EXPECT_FALSE(series.xIsIndex());
    EXPECT_EQ(series.x(0), 0.0);
    EXPECT_EQ(series.x(19), 19.0);
    EXPECT_EQ(series.x(20), 20.5);
    EXPECT_EQ(series.x(21), 21.0);
    EXPECT_EQ(series.xRange(), (AxisRange{0, 21}));
    EXPECT_EQ(series.yRange(), (AxisRange{-1, 190}));
    EXPECT_EQ(series.label(21), QStringLiteral("after"));
}

TEST(LineSeriesStorage, AppendAtIndexRefusesWhatAppendRefuses)
{
    LineSeries series;
    series.appendAtIndex(1, QLatin1StringView("a"));
    EXPECT_THROW(series.appendAtIndex(std::numeric_limits<double>::quiet_NaN(), QLatin1StringView("nan")), ChartError);
    EXPECT_THROW(series.appendAtIndex(-INFINITY, QLatin1StringView("inf")), ChartError);
    series.appendAtIndex(2, QLatin1StringView("b"));
    ASSERT_EQ(series.count(), 2u);
    EXPECT_EQ(series.x(1), 1.0);
    EXPECT_EQ(series.label(1), QStringLiteral("b"));
    EXPECT_EQ(series.yRange(), (AxisRange{1, 2}));
}

TEST(LineSeriesStorage, AReservedSeriesSummarisesItsPointsAsAnyOther)
{
    // Y = 0, 1, ..., 99, 0, 1, ...: every stretch's min and max are known by hand.
    LineSeries reserved;
    reserved.reserve(5000, 5000);
    for (int i = 0; i < 5000; ++i)
        reserved.appendAtIndex(i % 100, QLatin1StringView("y"));
    EXPECT_EQ(reserved.yMinMax(0, 5000), std::make_pair(0.0, 99.0));
    EXPECT_EQ(reserved.yMinMax(150, 180), std::make_pair(50.0, 79.0));
    EXPECT_EQ(reserved.yMinMax(4210, 4290), std::make_pair(10.0, 89.0));
    EXPECT_EQ(reserved.yMinMax(299, 301), std::make_pair(0.0, 99.0));
    EXPECT_EQ(reserved.xRange(), (AxisRange{0, 4999}));
    EXPECT_EQ(reserved.label(4999), QStringLiteral("y"));
}

}  // namespace
