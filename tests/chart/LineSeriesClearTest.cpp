#include "chart/LineSeries.h"

#include <gtest/gtest.h>

namespace {

TEST(LineSeries, ClearRemovesEveryPointAndStartsAfresh)
{
    LineSeries series;
    // Enough points for two levels of min/max blocks and a label of every length up to 9.
    for (int i = 0; i < 300; ++i)
        series.append(i, i % 50, QString(i % 10, u'x'));
    series.clear();
    EXPECT_TRUE(series.empty());
    EXPECT_EQ(series.xRange(), (AxisRange{0, 0}));
    EXPECT_EQ(series.yRange(), (AxisRange{0, 0}));
    EXPECT_TRUE(series.xIsIndex());
    // Points added afterwards know nothing of the old ones.
    series.append(0, -4, u"четыре");
    series.append(1, 9, u"");
    for (int i = 2; i < 40; ++i)
        series.append(i, 1, u"1");
    ASSERT_EQ(series.count(), 40u);
    EXPECT_EQ(series.label(0), QStringLiteral("четыре"));
    EXPECT_EQ(series.label(1), QString());
    EXPECT_EQ(series.yRange(), (AxisRange{-4, 9}));
    EXPECT_EQ(series.yMinMax(0, 40), std::make_pair(-4.0, 9.0));
    EXPECT_EQ(series.yMinMax(2, 40), std::make_pair(1.0, 1.0));
}

}
