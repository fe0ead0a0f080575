#include "chart/LineSeries.h"
#include "chart/Readout.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct ReadoutRow {
    const char* name;
    QPointF pointer;
    std::optional<std::size_t> point;
};

TEST(ReadoutPoint, FindsTheNearestColumnWithinReach)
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
        {"within_four_pixels", {4, 150}, 0},
        {"beyond_four_pixels", {4.5, 150}, std::nullopt},
        {"nearer_the_earlier", {104, 150}, 1},
        {"nearer_the_later", {108, 150}, 2},
        {"between_far_columns", {300, 150}, std::nullopt},
        {"on_the_last", {500, 0}, 3},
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
    // A single point stands in the middle of the plot, far from either edge.
    LineSeries one;
    one.append(0, 5, u"p");
    const ScaleMap centred({0, 0}, 0, 500);
    EXPECT_EQ(readoutPoint(one, centred, plot, {250, 150}), 0u);
    EXPECT_FALSE(readoutPoint(one, centred, plot, {0, 150}));
    EXPECT_FALSE(readoutPoint(one, centred, plot, {500, 150}));
}

TEST(ReadoutPoint, NamesNoPointOfAnEmptySeriesOrOneOffThePlot)
{
    LineSeries series;
    const QRect plot(QPoint(0, 0), QPoint(500, 300));
    EXPECT_FALSE(readoutPoint(series, ScaleMap({0, 0}, 0, 500), plot, {250, 150}));
    for (int i = 0; i < 100; ++i)
        series.append(i, 1, u"p");
    // Zoomed to X 200 to 300: the nearest point, 99, stands left of the plot.
    EXPECT_FALSE(readoutPoint(series, ScaleMap({200, 300}, 0, 500), plot, {0, 150}));
    EXPECT_EQ(readoutPoint(series, ScaleMap({50, 150}, 0, 500), plot, {245, 150}), 99u);
    // Point 99's column stands two pixels right of the plot: within reach of its edge, yet off the plot.
    EXPECT_FALSE(readoutPoint(series, ScaleMap({0, 99}, 0, 502), plot, {500, 150}));
}

TEST(ReadoutText, NumbersFromOneAndCutsALongLabel)
{
    LineSeries series;
    series.append(0, 1, u"125,40");
    series.append(1, 1, QString(200, u'7'));
    EXPECT_EQ(readoutText(series, 0), "Точка 1: 125,40");
    EXPECT_EQ(readoutText(series, 1), "Точка 2: " + QString(79, u'7') + u'…');
}

}
