/*
 * Tests how an axis gets its grid and its pixels. `computeScale` takes a value range, an axis
 * length in pixels and a minimum spacing between lines. It returns a 1-2-5 step and the multiples
 * of that step inside the range. `ScaleMap` maps values linearly between a range and two pixel
 * ends, in either direction. The cases include the ends of the double range, where the span itself
 * overflows.
 */
#include "chart/Scale.h"
#include "chart/ScaleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct ScaleCase {
    const char* name;
    AxisRange range;
    double lengthPx;
    double minSpacingPx;
    double step;
    std::vector<double> values;
};

TEST(Scale, PicksTheSmallestOneTwoFiveStepThatFits)
{
    const ScaleCase cases[] = {
        {"step_5_for_0_100_on_400px", {0, 100}, 400, 20, 5,
         {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100}},
        {"step_2_tenths", {0, 1}, 100, 20, 0.2, {0, 0.2, 0.4, 0.6, 0.8, 1}},
        {"step_1_tenth_from_inside", {0.33, 0.71}, 100, 20, 0.1, {0.4, 0.5, 0.6, 0.7}},
        {"rounds_wanted_6_7_up_to_10", {-7, 13}, 60, 20, 10, {0, 10}},
        {"exact_fit_keeps_the_step", {0, 50}, 100, 20, 10, {0, 10, 20, 30, 40, 50}},
        {"short_axis_large_step", {0, 1000}, 30, 20, 1000, {0, 1000}},
        {"zero_range_one_value", {42.5, 42.5}, 300, 20, 0, {42.5}},
        {"empty_axis_zero", {0, 0}, 300, 20, 0, {0}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Scale scale = computeScale(c.range, c.lengthPx, c.minSpacingPx);
        EXPECT_DOUBLE_EQ(scale.step, c.step);
        // A row with the wrong number of values fails on its own; the rows after it still run.
        EXPECT_EQ(scale.values.size(), c.values.size());
        for (std::size_t i = 0; i < std::min(scale.values.size(), c.values.size()); ++i)
            EXPECT_NEAR(scale.values[i], c.values[i], 1e-12) << "value " << i;
    }
}

TEST(Scale, StaysBoundedAtTheEndsOfTheDoubles)
{
    // The whole double range: the span only exists in extended precision.
    const Scale whole = computeScale({-1e308, 1e308}, 500, 20);
    // 2e308 over 25 gaps is 8e306, and the next 1-2-5 step up is 1e307. From −1e308 to 1e308 that
    // gives 21 values.
    EXPECT_DOUBLE_EQ(whole.step, 1e307);
    EXPECT_EQ(whole.values.size(), 21u);
    // A range of a few units in the last place: the step is below the values' precision.
    const Scale fine = computeScale({1e6, 1e6 + 1e-10}, 800, 10);
    // 800 px at 10 px allows 80 gaps, so the count stays bounded. Strictly rising values show that
    // no two ticks collapsed onto the same double.
    EXPECT_LE(fine.values.size(), 82u);
    for (std::size_t i = 1; i < fine.values.size(); ++i)
        EXPECT_LT(fine.values[i - 1], fine.values[i]);
}

TEST(ScaleMap, FlipsTheLeftAxisAndCentresAZeroRange)
{
    // Pixel 300 stands for 0 and pixel 100 for 100, so larger values sit higher. For example, 25
    // maps to 300 − 0.25 × 200 = 250. A zero range maps to the middle of the pixels, (300 + 100) /
    // 2 = 200. For the whole double range, 0 lands at 100, halfway along 0..200.
    const ScaleMap left({0, 100}, 300, 100);
    EXPECT_DOUBLE_EQ(double(left.toPixel(0)), 300);
    EXPECT_DOUBLE_EQ(double(left.toPixel(100)), 100);
    EXPECT_DOUBLE_EQ(double(left.toPixel(25)), 250);
    EXPECT_DOUBLE_EQ(double(left.toValue(250)), 25);
    EXPECT_DOUBLE_EQ(double(ScaleMap({7, 7}, 300, 100).toPixel(7)), 200);
    EXPECT_DOUBLE_EQ(double(ScaleMap({-1e308, 1e308}, 0, 200).toPixel(0)), 100);
}

}
