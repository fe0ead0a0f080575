// The points a load hands the chart in one go, against what a point a line gives.
#include "chart/LineSeries.h"
#include "logic/WorkingLines.h"
#include "ui/StatisticsChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(AppendFigurePoints, AppendsTheLinesWithAFigureAfterThePointsAlreadyThere)
{
    // Windows-1251: C0 C1 are the Cyrillic capitals A and Be, B9 the numero sign.
    const WorkingLines lines = WorkingLines::fromText("skipped\n7\n\xC0\xC1 3\nword\n8,5\n\xB9");
    const double none = std::nan("");
    const std::vector<double> figures{1, 7, 3, none, 8.5, 2};
    LineSeries series;
    series.append(0, 40, u"before");
    AppendFigurePoints(series, lines, figures, 1, FailedPoint::Throw);
    ASSERT_EQ(series.count(), 5u);
    const struct {
        double x;
        double y;
        QString label;
    } expected[] = {
        {0, 40, QStringLiteral("before")},
        {1, 7, QStringLiteral("7")},
        {2, 3, QString::fromUtf8("\u0410\u0411 3")},
        {3, 8.5, QStringLiteral("8,5")},
        {4, 2, QString::fromUtf8("\u2116")},
    };
    for (std::size_t i = 0; i < series.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(series.x(i), expected[i].x);
        EXPECT_EQ(series.y(i), expected[i].y);
        EXPECT_EQ(series.label(i), expected[i].label);
    }
    EXPECT_EQ(series.yRange(), (AxisRange{2, 40}));
}

TEST(AppendFigurePoints, FromBeyondTheLastLineAppendsNothing)
{
    const WorkingLines lines = WorkingLines::fromText("1\n2");
    const std::vector<double> figures{1, 2};
    LineSeries series;
    AppendFigurePoints(series, lines, figures, 2, FailedPoint::Skip);
    EXPECT_TRUE(series.empty());
}

}  // namespace
