// The points a load hands the chart in one go, against what a point a line gives.
#include "chart/LineSeries.h"
#include "logic/SwallowFailures.h"
#include "logic/WorkingLines.h"
#include "batch/StatisticsChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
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
    AppendFigurePoints(series, lines, figures, {}, 1, FailedPoint::Throw);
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

// The lines without a figure go with the next point of their load, or its last one, so that the
// stretch of a load's points gives its summary's days and one more load's points do not take them.
TEST(AddLinesWithoutFigure, EachGoesWithTheNextPointOfItsLoadOrItsLast)
{
    const double none = std::nan("");
    LineSeries series;
    series.append(0, 40, u"before");
    const std::vector<double> figures{none, 7, none, none, 3, none};
    const std::vector<DayNumber> days{10, 11, 12, NoDay, 14, 15};
    const WorkingLines lines = WorkingLines::fromText("a\n7\nb\nc\n3\nd");
    AppendFigurePoints(series, lines, figures, days, 0, FailedPoint::Throw);
    AddLinesWithoutFigure(series, figures, days, 1);
    ASSERT_EQ(series.count(), 3u);
    EXPECT_EQ(series.linesWithoutFigureWithin(0, 1), 0u);
    EXPECT_EQ(series.linesWithoutFigureWithin(1, 2), 1u);
    EXPECT_EQ(series.linesWithoutFigureWithin(2, 3), 3u);
    EXPECT_EQ(std::vector<DayNumber>(series.daysWithoutFigure().begin(), series.daysWithoutFigure().end()),
              (std::vector<DayNumber>{10, 12, NoDay, 15}));
    // A load with no point keeps nothing; taking points away takes their lines too.
    AddLinesWithoutFigure(series, std::vector<double>{none}, {}, 3);
    EXPECT_EQ(series.daysWithoutFigure().size(), 4u);
    series.truncate(2);
    EXPECT_EQ(series.daysWithoutFigure().size(), 1u);
    EXPECT_THROW(series.addLinesWithoutFigure(0, days), ChartError);
    series.clear();
    EXPECT_TRUE(series.daysWithoutFigure().empty());
}

TEST(AppendFigurePoints, FromBeyondTheLastLineAppendsNothing)
{
    const WorkingLines lines = WorkingLines::fromText("1\n2");
    const std::vector<double> figures{1, 2};
    LineSeries series;
    AppendFigurePoints(series, lines, figures, {}, 2, FailedPoint::Skip);
    EXPECT_TRUE(series.empty());
}

TEST(AppendFigurePoints, GivesThePointsOfOneLineAtATime)
{
    // Lines without a figure or with an infinite one, Cyrillic figure texts and points already on
    // the chart move where the two parts meet (a small number of points is two threads' worth
    // here). The figures need not be what the texts read: the chart takes each as it comes.
    for (const std::size_t before : {std::size_t(0), std::size_t(3)}) {
        SCOPED_TRACE(before);
        std::string text;
        std::vector<double> figures;
        // Days on most lines, none on every thirteenth; the points already there have none.
        std::vector<DayNumber> days;
        for (std::size_t i = 0; i < 1500; ++i) {
            days.push_back(i % 13 == 0 ? NoDay : 20000 + static_cast<DayNumber>(i));
            // Figure texts of 1 to 20 bytes, every fifth with a Cyrillic letter somewhere in it.
            std::string figureText = std::to_string(i) + std::string(20, '7');
            figureText.resize(1 + i % 20);
            if (i % 5 == 0)
                figureText[i / 5 % figureText.size()] = '\xC0';
            text += figureText;
            text += '\n';
            figures.push_back(i % 7 == 3 ? std::nan("") : i % 11 == 5 ? INFINITY : static_cast<double>(i % 1000) + 0.5);
        }
        const WorkingLines lines = WorkingLines::fromText(text);
        LineSeries expected;
        LineSeries actual;
        QString labelBuffer;
        for (std::size_t i = 0; i < before; ++i) {
            AppendFigurePoint(expected, -1, "x", labelBuffer);
            AppendFigurePoint(actual, -1, "x", labelBuffer);
        }
        // As the window draws a line at a time: a point the chart refuses is left out.
        for (std::size_t i = 0; i < lines.count(); ++i) {
            if (!std::isnan(figures[i]))
                SwallowFailures([&] { AppendFigurePoint(expected, figures[i], lines.line(i), labelBuffer, days[i]); });
        }
        AppendFigurePoints(actual, lines, figures, days, 0, FailedPoint::Throw, 1);
        ASSERT_EQ(actual.count(), expected.count());
        for (std::size_t i = 0; i < actual.count(); ++i) {
            ASSERT_EQ(actual.y(i), expected.y(i)) << "point " << i;
            ASSERT_EQ(actual.label(i), expected.label(i)) << "point " << i;
            ASSERT_EQ(actual.day(i), expected.day(i)) << "point " << i;
        }
        EXPECT_FALSE(actual.day(before));
        EXPECT_EQ(actual.day(before + 1), std::optional<DayNumber>(20001));
        EXPECT_EQ(actual.yRange(), expected.yRange());
        EXPECT_EQ(actual.xRange(), expected.xRange());
        EXPECT_EQ(actual.yMinMax(0, actual.count()), expected.yMinMax(0, expected.count()));
        EXPECT_EQ(actual.yMinMax(100, 900), expected.yMinMax(100, 900));
    }
}

}  // namespace
