// The trend lines of the view by days: the loads a series marks, each load's running totals, the
// moving average's line at its points' X, its legend row and what the readout adds.
#include "chart/TrendLines.h"

#include "chart/ChartLayout.h"
#include "chart/LineSeries.h"
#include "logic/DayOfLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each text given must be one ParseDay accepts as a whole, because its result is dereferenced
// without a check.
DayNumber Day(const char* text)
{
    return *ParseDay(text);
}

// The readout expectations below show the comma as the decimal mark: 42.5 prints as "42,5".
const NumberSeparators Comma{u',', u' '};

TEST(TrendLines, ASeriesKeepsWhereItsLoadsBegin)
{
    LineSeries series;
    series.beginLoad();
    series.append(0, 1, u"1");
    series.append(1, 2, u"2");
    // Starts are kept per point count. The first beginLoad marks 0. The two calls at count 2 mark
    // 2 only once, which gives {0, 2}.
    series.beginLoad();
    series.beginLoad();
    series.append(2, 3, u"3");
    series.append(3, 4, u"4");
    EXPECT_EQ(std::vector<std::size_t>(series.loadStarts().begin(), series.loadStarts().end()), (std::vector<std::size_t>{0, 2}))
        << "a start marked twice is kept once";
    // A file read again: its points go, its start stays for the points that come again.
    series.truncate(2);
    EXPECT_EQ(series.loadStarts().size(), 2u);
    // Only starts at or below the new count survive: truncate(2) keeps start 2, and truncate(1)
    // drops it.
    series.truncate(1);
    EXPECT_EQ(std::vector<std::size_t>(series.loadStarts().begin(), series.loadStarts().end()), (std::vector<std::size_t>{0}));
    series.clear();
    EXPECT_TRUE(series.loadStarts().empty());
}

TEST(TrendLines, EachLoadsRunningTotalStartsAfresh)
{
    LineSeries series;
    series.beginLoad();
    for (const double y : {10.0, 20.0, 12.5})
        series.append(static_cast<double>(series.count()), y, u"");
    series.beginLoad();
    for (const double y : {5.0, -1.0})
        series.append(static_cast<double>(series.count()), y, u"");
    // Here the first field is the average's window, with 0 asking for no average, and the second
    // asks for running totals. The totals restart at the second load: 10, 10+20=30, 30+12.5=42.5,
    // then 5 and 5+(-1)=4.
    const std::shared_ptr<const TrendLines> trends = makeTrendLines(series, {0, true, {}});
    ASSERT_TRUE(trends && trends->runningTotals);
    const LineSeries& totals = trends->line(series);
    ASSERT_EQ(totals.count(), 5u);
    const double expected[] = {10, 30, 42.5, 5, 4};
    for (std::size_t i = 0; i < totals.count(); ++i) {
        EXPECT_EQ(totals.x(i), series.x(i));
        EXPECT_EQ(totals.y(i), expected[i]) << i;
    }
    // The range comes from the totals line, not the raw points: the raw minimum -1 is not the
    // bottom, 4 is.
    EXPECT_EQ(trends->yRange(series).min, 4);
    EXPECT_EQ(trends->yRange(series).max, 42.5);
    EXPECT_EQ(trends->readoutSuffix(series, 2, Comma), QStringLiteral(" (нарастающий итог 42,5)"));
    EXPECT_TRUE(trends->legendText().isEmpty());
    // With nothing asked for, no TrendLines object is made at all.
    EXPECT_EQ(makeTrendLines(series, {}), nullptr);
}

TEST(TrendLines, TheAverageLineStandsAtThePointsThatHaveADay)
{
    LineSeries series;
    series.append(0, 10, u"10", Day("2026-03-01"));
    series.append(1, 1000, u"1000");
    series.append(2, 20, u"20", Day("2026-03-02"));
    series.append(3, 33.33, u"33,33", Day("2026-03-03"));
    // A line without a figure on 3 March counts among its window's lines.
    series.addLinesWithoutFigure(3, std::vector<DayNumber>{Day("2026-03-03")});
    // The window is 7 days. Only dated points get an average, so the undated 1000 at X 1 is
    // skipped. At X 2 the average is (10+20)/2=15. At X 3 three figures plus the line without a
    // figure count as four lines: (10+20+33.33)/4=15.8325.
    const std::shared_ptr<const TrendLines> trends = makeTrendLines(series, {7, false, {}});
    ASSERT_TRUE(trends && trends->averageLine);
    const LineSeries& average = *trends->averageLine;
    ASSERT_EQ(average.count(), 3u);
    EXPECT_EQ(average.x(0), 0);
    EXPECT_EQ(average.x(1), 2);
    EXPECT_EQ(average.x(2), 3);
    EXPECT_DOUBLE_EQ(average.y(0), 10);
    EXPECT_DOUBLE_EQ(average.y(1), 15);
    EXPECT_NEAR(average.y(2), 63.33 / 4, 1e-12);
    // With only an average, the main line is the series itself, returned by address.
    EXPECT_EQ(&trends->line(series), &series) << "the red line keeps the figures";
    EXPECT_EQ(trends->legendText(), QStringLiteral("Среднее за 7 дней"));
    EXPECT_EQ(trends->readoutSuffix(series, 2, Comma), QStringLiteral(" (среднее за 7 дней 15)"));
    EXPECT_EQ(trends->readoutSuffix(series, 3, Comma), QStringLiteral(" (среднее за 7 дней 15,8325)"));
    EXPECT_TRUE(trends->readoutSuffix(series, 1, Comma).isEmpty()) << "a point without a day has no average";
    // Both lines count in the left axis's range and in a fit to a stretch.
    EXPECT_EQ(trends->yRange(series).min, 10);
    EXPECT_EQ(trends->yRange(series).max, 1000);
    // Over X 2 to 3 the lowest value is the average's 15 at X 2, below the raw 20, and the highest
    // is the raw 33.33.
    const auto fitted = trends->yMinMaxWithin(series, 2, 3);
    ASSERT_TRUE(fitted);
    EXPECT_DOUBLE_EQ(fitted->first, 15);
    EXPECT_DOUBLE_EQ(fitted->second, 33.33);
}

TEST(TrendLines, NoAverageWithoutDaysNorBesideTheRunningTotals)
{
    LineSeries undated;
    undated.append(0, 10, u"10");
    EXPECT_FALSE(canAverage(undated));
    // Unlike an empty request, asking for a window returns an object even when no point has a day;
    // it just has no average line.
    const std::shared_ptr<const TrendLines> none = makeTrendLines(undated, {30, false, {}});
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->averageLine);
    EXPECT_TRUE(none->legendText().isEmpty());

    LineSeries dated;
    dated.append(0, 10, u"10", Day("2026-03-01"));
    EXPECT_TRUE(canAverage(dated));
    // When both are asked for, running totals win and no average is built.
    const std::shared_ptr<const TrendLines> both = makeTrendLines(dated, {30, true, {}});
    EXPECT_TRUE(both->runningTotals);
    EXPECT_FALSE(both->averageLine);
}

TEST(TrendLines, TheLegendNamesTheAverageFirst)
{
    LineSeries series;
    series.append(0, 10, u"ten");
    series.append(1, 20, u"twenty");
    const TextMetrics metrics{[](QStringView text) { return 6.0 * static_cast<double>(text.size()); }, 10};
    // The rows are the average's row first, then one row per point in order: 1 + 2 points = 3
    // rows.
    const LegendLayout legend = layoutLegend(series, {600, 400}, 380, metrics, Comma, nullptr, averageName(30));
    ASSERT_EQ(legend.rows.size(), 3u);
    EXPECT_EQ(legend.rows[0].text, QStringLiteral("Среднее за 30 дней"));
    EXPECT_TRUE(legend.rows[0].average);
    EXPECT_FALSE(legend.rows[1].average);
    EXPECT_EQ(legend.rows[1].pointIndex, 0u);
    EXPECT_TRUE(legend.rows[2].text.endsWith(u"twenty"));
}

}  // namespace
