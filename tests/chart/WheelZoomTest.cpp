// The wheel's and the pinch's zoom about a value, and its limits.
#include "chart/Viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// dataSpan is the width of the points on that axis, and it bounds how far a zoom may go.
struct ZoomAboutCase {
    const char* name;
    AxisRange before;
    double value;
    double factor;
    double dataSpan;
    AxisRange after;
};

TEST(ZoomAbout, KeepsTheValueInPlaceWithinTheLimits)
{
    // The value keeps its place in the range while the width is multiplied by the factor. For
    // example, 50 in 0..100 at 0.9 gives width 90 and 5..95. The width is held between
    // dataSpan*1e-9 and dataSpan*1e9, so 2e-7*0.1 stops at 100*1e-9 = 1e-7. A view already past a
    // limit is only let move back toward it, and a dataSpan of 0 counts as 1.
    const ZoomAboutCase cases[] = {
        {"in_about_the_middle", {0, 100}, 50, 0.9, 100, {5, 95}},
        {"in_about_the_left_end", {0, 100}, 0, 0.9, 100, {0, 90}},
        {"in_about_the_right_end", {0, 100}, 100, 0.5, 100, {50, 100}},
        {"out_about_a_quarter", {0, 100}, 25, 2, 100, {-25, 175}},
        {"in_stops_at_a_billionth_of_the_data", {0, 2e-7}, 0, 0.1, 100, {0, 1e-7}},
        {"in_never_widens_a_narrower_view", {0, 1e-8}, 0, 0.5, 100, {0, 1e-8}},
        {"out_from_a_narrower_view", {0, 1e-8}, 0, 2, 100, {0, 2e-8}},
        {"out_stops_at_a_billion_times_the_data", {0, 50}, 0, 1e12, 1, {0, 1e9}},
        {"out_never_narrows_a_wider_view", {0, 1e10}, 0, 2, 1, {0, 1e10}},
        {"in_from_a_wider_view", {0, 1e10}, 0, 0.5, 1, {0, 5e9}},
        {"no_points_count_a_span_of_one", {0, 1}, 0, 1e-12, 0, {0, 1e-9}},
        {"a_zero_range_has_nothing_to_scale", {7, 7}, 7, 0.5, 0, {7, 7}},
        {"stops_where_the_ends_would_meet", {1e15, 1e15 + 0.25}, 1e15, 0.001, 0.25, {1e15, 1e15 + 0.25}},
    };
    for (const ZoomAboutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AxisRange after = zoomAbout(c.before, c.value, c.factor, c.dataSpan);
        // The tolerance scales with the expected width, so very narrow and very wide ranges are
        // both checked closely.
        const double tolerance = 1e-12 * (c.after.max - c.after.min);
        EXPECT_NEAR(after.min, c.after.min, tolerance);
        EXPECT_NEAR(after.max, c.after.max, tolerance);
    }
}

TEST(ZoomAbout, RefusesFactorsAndEndsBeyondTheDoubles)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The factor must be positive and finite.
    for (const double factor : {0.0, -1.0, nan, std::numeric_limits<double>::infinity()})
        EXPECT_THROW(zoomAbout({0, 1}, 0.5, factor, 1), ChartError) << factor;
    // A long double holds a span the doubles cannot. Factor 2 would put the ends at ±2e308 and is
    // refused, while 1.5 gives ±1.5e308, which fits.
    const long double wholeSpan = 2e308L;
    EXPECT_THROW(zoomAbout({-1e308, 1e308}, 0, 2, wholeSpan), ChartError);
    const AxisRange wider = zoomAbout({-1e308, 1e308}, 0, 1.5, wholeSpan);
    EXPECT_DOUBLE_EQ(wider.min, -1.5e308);
    EXPECT_DOUBLE_EQ(wider.max, 1.5e308);
}

TEST(WheelZoomFactor, ANotchIsNineTenthsAndItsShareOfOne)
{
    // The factor is 0.9 raised to delta/120: 240 gives 0.9², and -120 gives 1/0.9.
    EXPECT_DOUBLE_EQ(wheelZoomFactor(120), 0.9);
    EXPECT_DOUBLE_EQ(wheelZoomFactor(-120), 1 / 0.9);
    EXPECT_DOUBLE_EQ(wheelZoomFactor(240), 0.81);
    EXPECT_DOUBLE_EQ(wheelZoomFactor(0), 1);
    // A high-resolution wheel's eighth of a notch, eight times, is one notch.
    double eightSteps = 1;
    for (int i = 0; i < 8; ++i)
        eightSteps *= wheelZoomFactor(15);
    EXPECT_NEAR(eightSteps, 0.9, 1e-15);
}

// X 0 to 10 on pixels 50 to 550, Y 0 to 100 on pixels 400 (bottom) to 100 (top).
struct Maps {
    ScaleMap bottom;
    ScaleMap left;
};
Maps mapsFor(const Viewport& viewport, const Viewport::AutoRanges& automatic)
{
    // The bottom map runs left to right and the left map runs upward, with pixel 400 at the
    // range's minimum.
    return {ScaleMap(viewport.range(Axis::Bottom, automatic), 50, 550),
            ScaleMap(viewport.range(Axis::Left, automatic), 400, 100)};
}

Viewport::AutoRanges pointsFrom0To10And0To100()
{
    Viewport::AutoRanges automatic;
    automatic[Axis::Bottom] = {0, 10};
    automatic[Axis::Left] = {0, 100};
    return automatic;
}

TEST(Viewport, ZoomAboutAPixelFixesBottomAndLeftOnly)
{
    const Viewport::AutoRanges automatic = pointsFrom0To10And0To100();
    Viewport viewport;
    const Maps maps = mapsFor(viewport, automatic);
    // Pixel (300, 250) shows X 5 and Y 50.
    viewport.zoomAboutPixel(maps.bottom, maps.left, 300, 250, 0.5, automatic);
    EXPECT_EQ(viewport.range(Axis::Bottom, automatic), (AxisRange{2.5, 7.5}));
    EXPECT_EQ(viewport.range(Axis::Left, automatic), (AxisRange{25, 75}));
    EXPECT_TRUE(viewport.isAutomatic(Axis::Right));
    EXPECT_TRUE(viewport.isAutomatic(Axis::Top));
}

TEST(Viewport, ThreeNotchesInThenThreeOutRestoreTheRanges)
{
    const Viewport::AutoRanges automatic = pointsFrom0To10And0To100();
    Viewport viewport;
    // The maps are rebuilt from the current view each notch, so the pixel is read against the
    // zoomed ranges. Since 0.9³ · (1/0.9)³ = 1, the ranges come back up to rounding.
    for (const double delta : {120, 120, 120, -120, -120, -120}) {
        const Maps maps = mapsFor(viewport, automatic);
        viewport.zoomAboutPixel(maps.bottom, maps.left, 137, 311, wheelZoomFactor(delta), automatic);
    }
    const AxisRange x = viewport.range(Axis::Bottom, automatic);
    const AxisRange y = viewport.range(Axis::Left, automatic);
    EXPECT_NEAR(x.min, 0, 1e-12 * 10);
    EXPECT_NEAR(x.max, 10, 1e-12 * 10);
    EXPECT_NEAR(y.min, 0, 1e-12 * 100);
    EXPECT_NEAR(y.max, 100, 1e-12 * 100);
}

TEST(Viewport, ZoomAboutAPixelLeavesAnAxisWithoutSpanAutomatic)
{
    // One point: nothing to scale on either axis, so the next load still rescales.
    Viewport::AutoRanges automatic;
    automatic[Axis::Bottom] = {0, 0};
    automatic[Axis::Left] = {42, 42};
    Viewport viewport;
    const Maps maps = mapsFor(viewport, automatic);
    // A zero span gives nothing to scale, so both axes stay automatic.
    viewport.zoomAboutPixel(maps.bottom, maps.left, 300, 250, 0.9, automatic);
    EXPECT_TRUE(viewport.isAutomatic(Axis::Bottom));
    EXPECT_TRUE(viewport.isAutomatic(Axis::Left));
}

}
