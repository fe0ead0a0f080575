/*
 * Checks the cursor's key steps, the lowest and highest point in a stretch, and the point nearest
 * an X value. Each test builds LineSeries points, then calls cursorTarget, lowestPoint,
 * highestPoint or pointNearest and compares the index returned with an expected one. The fixture
 * gives two series: `days`, with calendar days for the month steps, and `plain`, without days, for
 * the tenth steps. A CursorView, as the rows use it, is a half-open range of point indexes plus a
 * flag that makes month keys step by one point.
 */
#include "chart/CursorSteps.h"
#include "chart/LineSeries.h"
#include "logic/DayOfLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

namespace {

// Dereferences the optional result, so only valid calendar dates may be passed.
DayNumber dayOf(int year, int month, int day)
{
    return *DayNumberOf({year, month, day});
}

// Ten points over four months, one without a day, with two equal lowest and two equal highest Ys:
//   0 30.12.2025  50    5 (no day)   10
//   1 10.01.2026  20    6 01.02.2026 90
//   2 11.01.2026  70    7 15.02.2026 40
//   3 20.01.2026  20    8 02.03.2026 60
//   4 31.01.2026  90    9 03.03.2026 30
class CursorSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        const struct {
            DayNumber day;
            double y;
        } points[] = {
            {dayOf(2025, 12, 30), 50}, {dayOf(2026, 1, 10), 20}, {dayOf(2026, 1, 11), 70}, {dayOf(2026, 1, 20), 20},
            {dayOf(2026, 1, 31), 90},  {NoDay, 10},              {dayOf(2026, 2, 1), 90},  {dayOf(2026, 2, 15), 40},
            {dayOf(2026, 3, 2), 60},   {dayOf(2026, 3, 3), 30},
        };
        // X is the point's index, so each point's X equals its row number in the table above.
        for (const auto& point : points)
            days.append(static_cast<double>(days.count()), point.y, u"p", point.day);
        // Ys cycle 0 to 6 and carry no day, so every month key here falls back to tenth steps.
        for (int i = 0; i < 100; ++i)
            plain.append(i, i % 7, u"p");
    }

    LineSeries days;
    LineSeries plain;
};

// One table row: the starting point, the key, the view range it sees, and the point the cursor
// must land on.
struct StepRow {
    const char* name;
    std::size_t from;
    CursorMove move;
    CursorView view;
    std::size_t to;
};

TEST_F(CursorSteps, EachKeyOnPointsWithDays)
{
    // The view covers all ten points: 10 / 10 gives a tenth of one point.
    const CursorView all{0, 10, false};
    const StepRow rows[] = {
        {"back_stops_at_the_first", 0, CursorMove::Back, all, 0},
        {"forward_stops_at_the_last", 9, CursorMove::Forward, all, 9},
        {"forward_onto_a_point_without_a_day", 4, CursorMove::Forward, all, 5},
        {"back_one", 5, CursorMove::Back, all, 4},
        {"tenth_of_ten_in_view_is_one", 2, CursorMove::TenthForward, all, 3},
        {"earlier_month_goes_to_the_nearest_of_december", 2, CursorMove::EarlierMonth, all, 0},
        {"later_month_passes_a_point_without_a_day", 2, CursorMove::LaterMonth, all, 6},
        {"later_month_from_the_last_of_january", 4, CursorMove::LaterMonth, all, 6},
        {"earlier_month_from_march_is_the_last_of_february", 8, CursorMove::EarlierMonth, all, 7},
        {"earlier_month_from_the_first_month_is_the_first_point", 0, CursorMove::EarlierMonth, all, 0},
        {"later_month_from_the_last_month_is_the_last_point", 8, CursorMove::LaterMonth, all, 9},
        {"a_point_without_a_day_steps_a_tenth_of_all", 5, CursorMove::LaterMonth, all, 6},
        {"a_period_view_steps_one_period", 2, CursorMove::EarlierMonth, {0, 10, true}, 1},
        {"a_period_view_steps_one_period_later", 2, CursorMove::LaterMonth, {0, 10, true}, 3},
        {"first", 7, CursorMove::First, all, 0},
        {"last", 1, CursorMove::Last, all, 9},
        {"lowest_of_all", 0, CursorMove::Lowest, all, 5},
        {"lowest_of_two_equal_is_the_earlier", 0, CursorMove::Lowest, {0, 5, false}, 1},
        {"highest_of_two_equal_is_the_earlier", 9, CursorMove::Highest, all, 4},
        {"highest_in_a_part_of_the_view", 0, CursorMove::Highest, {5, 8, false}, 6},
        {"lowest_beyond_the_cursor_in_view", 0, CursorMove::Lowest, {7, 10, false}, 9},
        {"no_point_in_view_stays", 3, CursorMove::Highest, {4, 4, false}, 3},
    };
    for (const StepRow& row : rows)
        EXPECT_EQ(cursorTarget(days, row.from, row.move, row.view), row.to) << row.name;
}

TEST_F(CursorSteps, TenthsWithoutDays)
{
    // A tenth is taken of the points in view, rounded down and at least one: 20..75 holds 55
    // points, giving 5, so 50 moves to 45. For 48..53, 5 / 10 rounds to 0, raised to 1, so 50 goes
    // to 51. Without days, the month keys step a tenth of all 100 points, whatever the view.
    const StepRow rows[] = {
        {"tenth_of_a_hundred_in_view", 50, CursorMove::TenthForward, {0, 100, false}, 60},
        {"tenth_of_fifty_five_in_view", 50, CursorMove::TenthBack, {20, 75, false}, 45},
        {"at_least_one_with_few_in_view", 50, CursorMove::TenthForward, {48, 53, false}, 51},
        {"at_least_one_with_none_in_view", 50, CursorMove::TenthBack, {0, 0, false}, 49},
        {"stops_at_the_last", 95, CursorMove::TenthForward, {0, 100, false}, 99},
        {"stops_at_the_first", 3, CursorMove::TenthBack, {0, 100, false}, 0},
        {"page_down_is_a_tenth_of_all_points", 0, CursorMove::LaterMonth, {0, 20, false}, 10},
        {"page_up_is_a_tenth_of_all_points", 99, CursorMove::EarlierMonth, {90, 100, false}, 89},
    };
    for (const StepRow& row : rows)
        EXPECT_EQ(cursorTarget(plain, row.from, row.move, row.view), row.to) << row.name;
}

TEST(CursorExtremes, AgreeWithAPlainScanOverManyStretches)
{
    // Ys that repeat with a period prime to the summaries' blocks of 16, so that ties and extremes
    // fall inside blocks and across their edges.
    LineSeries series;
    for (int i = 0; i < 5000; ++i)
        series.append(i, (i * 37) % 101, u"p");
    const std::pair<std::size_t, std::size_t> stretches[] = {{0, 1}, {0, 5000}, {17, 18}, {15, 17}, {100, 4000}, {4095, 4097}, {3, 60}};
    for (const auto& [first, last] : stretches) {
        SCOPED_TRACE(testing::Message() << first << ".." << last);
        const auto begin = series.yValues().begin();
        // std::min_element and std::max_element return the first of equal values, so ties must
        // resolve to the earliest index. The stretch 4095..4097 crosses 4096, a multiple of 16.
        EXPECT_EQ(lowestPoint(series, first, last),
                  static_cast<std::size_t>(std::min_element(begin + first, begin + last) - begin));
        EXPECT_EQ(highestPoint(series, first, last),
                  static_cast<std::size_t>(std::max_element(begin + first, begin + last) - begin));
    }
}

}

namespace {

TEST(CursorPlace, ThePointNearestAValue)
{
    LineSeries series;
    // With gaps of 10, 1 and 39, the halfway points are 5, 10.5 and 30.5. At exactly 5 the earlier
    // point wins, 30 goes back to 11 and 31 goes on to 50.
    for (const double x : {0.0, 10.0, 11.0, 50.0})
        series.append(x, 1, u"p");
    const struct {
        const char* name;
        double x;
        std::size_t point;
    } rows[] = {
        {"before_the_first", -5, 0}, {"halfway_goes_to_the_earlier", 5, 0}, {"nearer_the_later", 10.6, 2},
        {"in_a_wide_gap", 30, 2},    {"past_the_middle_of_a_gap", 31, 3},   {"beyond_the_last", 1e9, 3},
    };
    for (const auto& row : rows)
        EXPECT_EQ(pointNearest(series, row.x), row.point) << row.name;
}

}
