#include "chart/LineSeries.h"
#include "chart/ChartWording.h"
#include "chart/RangeStatistics.h"
#include "chart/Readout.h"
#include "logic/DayOfLine.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct ReadoutRow {
    const char* name;
    QPointF pointer;
    std::optional<std::size_t> point;
};

TEST(ReadoutPoint, NamesThePointNearestInXAnywhereOnThePlot)
{
    // X 0, 10, 11 and 50 on pixels 0 to 500 (ten pixels a unit); the plot is 0..500 by 0..300.
    LineSeries series;
    for (const double x : {0.0, 10.0, 11.0, 50.0})
        series.append(x, 1, u"p");
    ASSERT_FALSE(series.xIsIndex());
    const ScaleMap bottom({0, 50}, 0, 500);
    const QRect plot(QPoint(0, 0), QPoint(500, 300));
    const ReadoutRow rows[] = {
        {"on_the_first", {0, 150}, 0},
        {"far_from_every_column", {49, 150}, 0},
        {"halfway_between_goes_to_the_earlier", {50, 150}, 0},
        {"nearer_the_earlier", {104, 150}, 1},
        {"nearer_the_later", {108, 150}, 2},
        {"between_far_columns", {300, 150}, 2},
        {"past_the_middle_of_a_gap", {400, 150}, 3},
        {"on_the_last", {500, 0}, 3},
        {"at_the_plots_foot", {500, 300}, 3},
        {"above_the_plot", {500, -1}, std::nullopt},
        {"right_of_the_plot", {501, 150}, std::nullopt},
    };
    for (const ReadoutRow& row : rows)
        EXPECT_EQ(readoutPoint(series, bottom, plot, row.pointer), row.point) << row.name;
}

TEST(ReadoutPoint, FindsThePointByItsIndexWhenEveryXIsItsIndex)
{
    // X 0 to 99 on pixels 0 to 495 (five pixels a point); the plot is 0..500 by 0..300.
    LineSeries series;
    for (int i = 0; i < 100; ++i)
        series.append(i, 1, u"p");
    ASSERT_TRUE(series.xIsIndex());
    const ScaleMap bottom({0, 99}, 0, 495);
    const QRect plot(QPoint(0, 0), QPoint(500, 300));
    const ReadoutRow rows[] = {
        {"on_the_first", {0, 150}, 0},
        {"nearer_the_earlier", {12, 150}, 2},
        {"nearer_the_later", {13, 150}, 3},
        {"on_the_last", {495, 150}, 99},
        {"beyond_the_last_but_within_reach", {499, 150}, 99},
    };
    for (const ReadoutRow& row : rows)
        EXPECT_EQ(readoutPoint(series, bottom, plot, row.pointer), row.point) << row.name;
    // A single point stands in the middle of the plot, and is named from either edge.
    LineSeries one;
    one.append(0, 5, u"p");
    const ScaleMap centred({0, 0}, 0, 500);
    EXPECT_EQ(readoutPoint(one, centred, plot, {250, 150}), 0u);
    EXPECT_EQ(readoutPoint(one, centred, plot, {0, 150}), 0u);
    EXPECT_EQ(readoutPoint(one, centred, plot, {500, 150}), 0u);
}

TEST(ReadoutPoint, NamesOnlyAPointOnThePlot)
{
    LineSeries series;
    const QRect plot(QPoint(0, 0), QPoint(500, 300));
    EXPECT_FALSE(readoutPoint(series, ScaleMap({0, 0}, 0, 500), plot, {250, 150}));
    for (int i = 0; i < 100; ++i)
        series.append(i, 1, u"p");
    // Zoomed to X 200 to 300: every point, 99 the nearest, stands left of the plot.
    EXPECT_FALSE(readoutPoint(series, ScaleMap({200, 300}, 0, 500), plot, {0, 150}));
    EXPECT_EQ(readoutPoint(series, ScaleMap({50, 150}, 0, 500), plot, {245, 150}), 99u);
    EXPECT_EQ(readoutPoint(series, ScaleMap({50, 150}, 0, 500), plot, {400, 150}), 99u);
    // Point 99's column stands two pixels right of the plot, point 98 inside it.
    EXPECT_EQ(readoutPoint(series, ScaleMap({0, 99}, 0, 502), plot, {500, 150}), 98u);
    // Zoomed between two points, at X 10.3 to 10.6: neither stands on the plot.
    EXPECT_FALSE(readoutPoint(series, ScaleMap({10.3, 10.6}, 0, 500), plot, {250, 150}));
    // The same with X off the index: the nearest point on the plot, or none.
    LineSeries spread;
    for (const double x : {0.0, 10.0, 10.0, 20.0})
        spread.append(x, 1, u"p");
    EXPECT_EQ(readoutPoint(spread, ScaleMap({9, 19}, 0, 500), plot, {0, 150}), 1u);
    EXPECT_EQ(readoutPoint(spread, ScaleMap({1, 19.9}, 0, 500), plot, {500, 150}), 2u);
    EXPECT_FALSE(readoutPoint(spread, ScaleMap({11, 19}, 0, 500), plot, {250, 150}));
}

TEST(ChartWording, ThePlainWordsAreNumbersDaysAndSigns)
{
    LineSeries series;
    series.append(0, 125.4, u"125,40", *ParseDay("10.03.2026"));
    series.append(1, 7, QString(200, u'7'));
    series.append(2, 250.25, u"119,85", *ParseDay("11.03.2026"));
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const ChartWording plain = plainChartWording();
    EXPECT_EQ(plain.readout(series, 0, russian), "1, 10.03.2026: 125,40");
    EXPECT_EQ(plain.readout(series, 1, russian), "2: " + QString(79, u'7') + u'…') << "a long label is cut short";
    EXPECT_EQ(plain.statistics(series, statisticsOf(series, 0, 3), {u',', u' '}, russian),
              QStringList({"10.03.2026 – 11.03.2026", "n = 3", "Σ = 382,65", "x̄ = 127,55", "min = 7 (2)",
                           "max = 250,25 (11.03.2026)"}));
}

TEST(ReadoutMarks, TheTextStandsBesideThePointAndWhollyOnThePlot)
{
    const QRect plot(QPoint(40, 20), QPoint(539, 319));  // 500 by 300 pixels.
    const QSizeF text(120, 20);
    struct Row {
        const char* name;
        QPointF point;
        QRectF box;
    };
    const Row rows[] = {
        {"right_of_and_above_the_point", {100, 200}, QRectF(108, 176, 120, 20)},
        {"left_where_the_right_is_short", {500, 200}, QRectF(372, 176, 120, 20)},
        {"below_the_top_edge", {100, 22}, QRectF(108, 20, 120, 20)},
        {"a_point_on_the_top_left_corner", {40, 20}, QRectF(48, 20, 120, 20)},
        {"a_point_on_the_bottom_right_corner", {539, 319}, QRectF(411, 295, 120, 20)},
    };
    for (const Row& row : rows) {
        const ReadoutMarks marks = placeReadout(row.point, text, plot);
        EXPECT_EQ(marks.textBox, row.box) << row.name;
        EXPECT_EQ(marks.ring, row.point) << row.name;
        EXPECT_EQ(marks.guideX, row.point.x()) << row.name;
    }
    // A text wider than the plot is cut to it.
    EXPECT_EQ(placeReadout({100, 200}, QSizeF(900, 20), plot).textBox, QRectF(40, 176, 500, 20));
}

}
