/*
 * These tests cover the viewport math. zoomByPercent moves both ends of a range by a share of its
 * width, with a floor width of 1e-10 and a ChartError for results beyond the doubles. Viewport
 * holds a set range or automatic per axis, and range() takes the automatic ranges it is given for
 * the automatic axes. The pixel zoom and scroll go through ScaleMaps, and classifyDrag turns a
 * drag into zoom, restore or nothing.
 */
#include "chart/Viewport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

void expectRangeNear(AxisRange actual, AxisRange expected)
{
    EXPECT_NEAR(actual.min, expected.min, 1e-12);
    EXPECT_NEAR(actual.max, expected.max, 1e-12);
}

struct ZoomCase {
    const char* name;
    AxisRange before;
    double percent;
    AxisRange after;
};

TEST(ZoomByPercent, WorkedExamples)
{
    // Each end moves by (percent - 100)% of the width. For example, 105 on 0..100 takes 5 off each
    // end, and 105 on 5..95 takes 4.5 off each end, giving 9.5..90.5. At 250 the ends pass each
    // other by 50 and are swapped. At 150 they meet at 50 and get the 1e-10 floor.
    const ZoomCase cases[] = {
        {"plus_on_0_100", {0, 100}, 105, {5, 95}},
        {"plus_twice", {5, 95}, 105, {9.5, 90.5}},
        {"minus_after_plus_leaves_99_percent", {5, 95}, 95, {0.5, 99.5}},
        {"minus_widens_each_end", {0, 100}, 95, {-5, 105}},
        {"hundred_changes_nothing", {-3, 8}, 100, {-3, 8}},
        {"crossed_ends_are_swapped", {0, 100}, 250, {-50, 150}},
        {"ends_meeting_get_the_floor", {0, 100}, 150, {50, 50 + 1e-10}},
        {"zero_range_gets_the_floor", {0, 0}, 105, {0, 1e-10}},
        {"zero_range_zoomed_out_too", {7, 7}, 95, {7, 7 + 1e-10}},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectRangeNear(zoomByPercent(c.before, c.percent), c.after);
    }
}

TEST(ZoomByPercent, RefusesResultsBeyondTheDoubles)
{
    // Widening by 50% of a 2e308 width puts the ends past the largest double. A NaN percent is
    // refused too.
    EXPECT_THROW(zoomByPercent({-1e308, 1e308}, 50), ChartError);
    EXPECT_THROW(zoomByPercent({0, 1}, std::numeric_limits<double>::quiet_NaN()), ChartError);
    // The width of this range overflows a double but not the extended arithmetic.
    const AxisRange whole = zoomByPercent({-1e308, 1e308}, 105);
    EXPECT_DOUBLE_EQ(whole.min, -0.9e308);
    EXPECT_DOUBLE_EQ(whole.max, 0.9e308);
}

TEST(Viewport, ZoomBeforeAnyPointFixesEveryAxisAtTheFloor)
{
    Viewport viewport;
    const Viewport::AutoRanges empty;
    // With no points every automatic range is empty. Each axis gets a set range at the floor,
    // 0..1e-10.
    viewport.zoomPercent(105, empty);
    for (const Axis axis : AllAxes) {
        EXPECT_FALSE(viewport.isAutomatic(axis));
        expectRangeNear(viewport.range(axis, empty), {0, 1e-10});
    }
    // Points arriving later do not move a fixed axis; restoring brings their range back.
    Viewport::AutoRanges withPoints;
    withPoints[Axis::Left] = {3, 9};
    expectRangeNear(viewport.range(Axis::Left, withPoints), {0, 1e-10});
    viewport.restore();
    for (const Axis axis : AllAxes)
        EXPECT_TRUE(viewport.isAutomatic(axis));
    expectRangeNear(viewport.range(Axis::Left, withPoints), {3, 9});
}

TEST(Viewport, ZoomIsAllOrNothing)
{
    Viewport viewport;
    Viewport::AutoRanges ranges;
    ranges[Axis::Left] = {0, 100};
    ranges[Axis::Bottom] = {-1e308, 1e308};
    // Left would zoom fine; bottom, last in order, overflows, so nothing changes.
    EXPECT_THROW(viewport.zoomPercent(50, ranges), ChartError);
    for (const Axis axis : AllAxes)
        EXPECT_TRUE(viewport.isAutomatic(axis));
}

TEST(Viewport, PixelZoomAndScrollFollowTheMaps)
{
    Viewport viewport;
    // The arguments are the range, then the pixel where it starts, then the pixel where it ends.
    const ScaleMap bottom({0, 100}, 0, 200);  // Half a unit per pixel.
    const ScaleMap left({0, 10}, 100, 0);     // Upward, a tenth per pixel.
    // Pixels 20..60 on the bottom map give 10..30. On the left map, pixel 30 is 7 and pixel 80 is
    // 2, which gives 2..7. Top is not touched.
    viewport.zoomToPixels(bottom, left, 20, 30, 60, 80);
    const Viewport::AutoRanges none;
    expectRangeNear(viewport.range(Axis::Bottom, none), {10, 30});
    expectRangeNear(viewport.range(Axis::Left, none), {2, 7});
    EXPECT_TRUE(viewport.isAutomatic(Axis::Top));


    // Dragging right by 10 px and down by 10 px shows what lay left of and above the view.
    Viewport scrolled;
    // 10 px is 5 units on the bottom map and 1 unit on the left map: the bottom range goes down by
    // 5 and the left range goes up by 1.
    scrolled.scrollByPixels(bottom, left, 10, 10);
    expectRangeNear(scrolled.range(Axis::Bottom, none), {-5, 95});
    expectRangeNear(scrolled.range(Axis::Left, none), {1, 11});
}

struct DragCase {
    const char* name;
    int dx;
    int dy;
    DragAction action;
};

TEST(ClassifyDrag, NeedsMoreThanSixteenPixelsEachWay)
{
    const DragCase cases[] = {
        {"click", 0, 0, DragAction::None},
        {"sixteen_each_way", 16, 16, DragAction::None},
        {"seventeen_each_way_zooms", 17, 17, DragAction::Zoom},
        {"seventeen_across_sixteen_down", 17, 16, DragAction::None},
        {"sixteen_across_seventeen_down", 16, 17, DragAction::None},
        {"back_sixteen_each_way", -16, -16, DragAction::None},
        {"back_seventeen_each_way_restores", -17, -17, DragAction::Restore},
        {"back_seventeen_across_sixteen_up", -17, -16, DragAction::None},
        {"up_and_right", 40, -40, DragAction::None},
        {"down_and_left", -40, 40, DragAction::None},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A zoom needs both moves above +16 and a restore needs both below -16. Mixed directions
        // do nothing.
        EXPECT_EQ(classifyDrag(100, 100, 100 + c.dx, 100 + c.dy), c.action);
    }
}

}
