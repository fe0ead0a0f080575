/*
 * These tests cover ViewHistory, a list of viewports with a current position and a length cap, and
 * the burst rules (continuesBurst, ViewSteps) that merge quick runs of input into one step. Views
 * come from view(n), which sets only the bottom axis, so each history can be printed as numbers by
 * describe. Each table case records, continues, goes back or goes forward. The printout and
 * canGoBack/canGoForward are then checked against position() and size().
 */
#include "chart/ViewHistory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The view with the bottom axis fixed at [n, n + 1] and the rest automatic; 0 is the automatic view.
Viewport view(int n)
{
    Viewport viewport;
    // view(0) leaves every axis automatic, so it equals a default Viewport.
    if (n != 0)
        viewport.setRange(Axis::Bottom, {double(n), double(n) + 1});
    return viewport;
}

// The view numbers a history holds, with the current one in brackets: "0 1 [2] 3".
std::string describe(ViewHistory history)
{
    std::vector<Viewport> views;
    // The position is read before walking, because the walk moves it to the start.
    const std::size_t position = history.position();
    // The empty body is intended: each back() call moves one view, and the loop ends at the first
    // view, where back() gives nothing.
    while (history.back()) {
    }
    views.push_back(history.current());
    while (const std::optional<Viewport> next = history.forward())
        views.push_back(*next);
    std::string text;
    for (std::size_t i = 0; i < views.size(); ++i) {
        int n = 0;
        // Each view is matched to the n whose view(n) equals it. A view outside 0..999 prints as
        // 1000.
        while (n < 1000 && !(views[i] == view(n)))
            ++n;
        const std::string number = std::to_string(n);
        // The bracket goes on the saved position. With four views and position 2 this gives "0 1
        // [2] 3".
        text += (i ? " " : "") + (i == position ? "[" + number + "]" : number);
    }
    return text;
}

// One step of a history case: record view n (continuing the previous step or not), or go back
// or forward, expecting the view to go to (-1 for none).
struct Step {
    // For Back and Forward steps, n is the view expected to come back, with -1 meaning none. For
    // Record and Continue steps, it is the view recorded.
    enum Kind { Record, Continue, Back, Forward } kind;
    int n = 0;
};

struct HistoryCase {
    const char* name;
    std::vector<Step> steps;
    const char* expected;
};

TEST(ViewHistory, WorkedExamples)
{
    using S = Step;
    const HistoryCase cases[] = {
        {"starts_at_the_first_view", {}, "[0]"},
        {"records_in_order", {{S::Record, 1}, {S::Record, 2}}, "0 1 [2]"},
        {"an_equal_view_is_not_recorded", {{S::Record, 1}, {S::Record, 1}}, "0 [1]"},
        {"back_steps_one_view", {{S::Record, 1}, {S::Record, 2}, {S::Back, 1}}, "0 [1] 2"},
        {"back_at_the_start_gives_nothing", {{S::Record, 1}, {S::Back, 0}, {S::Back, -1}}, "[0] 1"},
        {"forward_at_the_end_gives_nothing", {{S::Record, 1}, {S::Forward, -1}}, "0 [1]"},
        {"back_then_forward", {{S::Record, 1}, {S::Record, 2}, {S::Back, 1}, {S::Back, 0}, {S::Forward, 1}},
         "0 [1] 2"},
        {"a_new_view_drops_the_forward_views",
         {{S::Record, 1}, {S::Record, 2}, {S::Record, 3}, {S::Back, 2}, {S::Back, 1}, {S::Record, 4}}, "0 1 [4]"},
        {"the_view_gone_back_to_is_not_recorded_again", {{S::Record, 1}, {S::Back, 0}, {S::Record, 0}}, "[0] 1"},
        {"a_burst_is_one_step", {{S::Record, 1}, {S::Record, 2}, {S::Continue, 3}, {S::Continue, 4}}, "0 1 [4]"},
        {"a_burst_after_going_back_is_a_step_of_its_own",
         {{S::Record, 1}, {S::Continue, 2}, {S::Back, 0}, {S::Continue, 3}}, "0 [3]"},
        {"a_burst_that_changed_nothing_first_starts_its_own_step",
         {{S::Record, 1}, {S::Record, 1}, {S::Continue, 2}, {S::Continue, 3}}, "0 1 [3]"},
        {"a_burst_back_where_it_began_leaves_no_step", {{S::Record, 1}, {S::Record, 2}, {S::Continue, 1}}, "0 [1]"},
        {"a_continuing_first_view_is_a_step", {{S::Continue, 1}}, "0 [1]"},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        ViewHistory history;
        for (const Step& step : c.steps) {
            std::optional<Viewport> went;
            switch (step.kind) {
            case Step::Record:
            case Step::Continue:
                // A Continue step passes true, which asks record to merge into the burst's last
                // step.
                history.record(view(step.n), step.kind == Step::Continue);
                // record returns nothing to compare, so the check after the switch is skipped.
                continue;
            case Step::Back:
                went = history.back();
                break;
            case Step::Forward:
                went = history.forward();
                break;
            }
            if (step.n < 0)
                EXPECT_FALSE(went.has_value());
            else
                EXPECT_TRUE(went && *went == view(step.n)) << "expected view " << step.n;
        }
        EXPECT_EQ(describe(history), c.expected);
        // These hold after every case: back is possible past the first view, and forward is
        // possible before the last.
        EXPECT_EQ(history.canGoBack(), history.position() > 0);
        EXPECT_EQ(history.canGoForward(), history.position() + 1 < history.size());
    }
}

TEST(ViewHistory, KeepsTheNewestViewsUpToItsLength)
{
    // With a cap of 3, recording 1..5 pushes out the oldest views first, initial view 0 included.
    ViewHistory history(view(0), 3);
    for (int n = 1; n <= 5; ++n)
        history.record(view(n));
    EXPECT_EQ(describe(history), "3 4 [5]");
    EXPECT_EQ(ViewHistory().size(), 1u);
    ViewHistory full;
    for (int n = 1; n <= 150; ++n)
        full.record(view(n));
    // Going past the default cap keeps the newest views, so the current view is still the last one
    // recorded.
    EXPECT_EQ(full.size(), ViewHistory::DefaultMaxLength);
    EXPECT_TRUE(full.current() == view(150));
}

TEST(ViewHistory, AViewIsWhatEachAxisShows)
{
    Viewport restored = view(5);
    // restore makes every axis automatic, and a range kept under an automatic axis no longer
    // counts in equality.
    restored.restore();
    EXPECT_TRUE(restored == view(0)) << "a range kept under an automatic axis is not shown";
    Viewport left = view(0);
    left.setRange(Axis::Left, {5, 6});
    EXPECT_FALSE(left == view(5)) << "the same range on another axis";
    Viewport wider = view(5);
    wider.setRange(Axis::Bottom, {5, 7});
    EXPECT_FALSE(wider == view(5));
}

TEST(ContinuesBurst, NotchesCloserThanTheGap)
{
    // The gap is 300 ms: 299 ms later continues the burst, and 300 ms does not. A time earlier
    // than the previous one never continues.
    const struct {
        const char* name;
        std::int64_t previousMs;
        std::int64_t nowMs;
        bool continues;
    } cases[] = {
        {"same_moment", 1000, 1000, true},
        {"just_inside", 1000, 1299, true},
        {"at_the_gap", 1000, 1300, false},
        {"long_after", 1000, 5000, false},
        {"clock_went_back", 1000, 999, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(continuesBurst(c.previousMs, c.nowMs), c.continues);
    }
}

TEST(ViewSteps, ABurstReplacesOnlyAViewItRecordedItself)
{
    ViewHistory history;
    ViewSteps steps;
    // Every input is a begin/end pair, with a record in between only when the view changed.
    const auto input = [&](ViewSteps::Input kind, std::int64_t ms, std::optional<int> n) {
        steps.begin(kind, ms);
        if (n)
            steps.record(history, view(*n));
        steps.end();
    };
    input(ViewSteps::Input::Single, 0, 1);
    // Keys that changed nothing at first (the cursor moved within the view), then scrolled twice.
    input(ViewSteps::Input::CursorKeys, 1000, std::nullopt);
    input(ViewSteps::Input::CursorKeys, 1040, std::nullopt);
    input(ViewSteps::Input::CursorKeys, 1080, 2);
    input(ViewSteps::Input::CursorKeys, 1120, 3);
    // The key burst's first inputs recorded nothing, so 2 starts a new step, and 3, from the same
    // burst, replaces it.
    EXPECT_EQ(describe(history), "0 1 [3]");
    // Notches at a zoom limit, then one that zooms.
    input(ViewSteps::Input::Wheel, 5000, std::nullopt);
    input(ViewSteps::Input::Wheel, 5100, 4);
    input(ViewSteps::Input::Wheel, 5200, 5);
    // The wheel burst records 4 as a step of its own, and 5 replaces it. View 3 was recorded by
    // the earlier key burst, so it is kept.
    EXPECT_EQ(describe(history), "0 1 3 [5]");
    // A second burst of the same input after a pause whose first notch changes nothing.
    input(ViewSteps::Input::Wheel, 9000, std::nullopt);
    input(ViewSteps::Input::Wheel, 9100, 6);
    // 9000 is more than 300 ms after 5200, so a new burst begins. It adds 6 as a step instead of
    // replacing 5.
    EXPECT_EQ(describe(history), "0 1 3 5 [6]");
}

}
