// A daily goal: read as a figure is with either separator, and the share of days that reached it.
#include "logic/Goal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

TEST(Goal, IsReadAsAFigureWithAFullStopTakenForTheRegionalSeparator)
{
    const struct {
        const char* text;
        char separator;
        std::optional<double> goal;
    } cases[] = {
        {"150", ',', 150},
        {"127,5", ',', 127.5},
        {"127.5", ',', 127.5},  // either separator where the regional one is a comma
        {" -12.25 ", ',', -12.25},
        {"1e3", ',', 1000},
        {"127.5", '.', 127.5},
        {"127,5", '.', std::nullopt},  // a comma is no separator where the full stop is
        {"1.2.3", ',', std::nullopt},
        {"", ',', std::nullopt},
        {"сто", ',', std::nullopt},
        {"inf", ',', std::nullopt},
        {"nan", ',', std::nullopt},
        {"1e400", ',', std::nullopt},  // beyond the double range
        {"-1e400", '.', std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadGoal(c.text, c.separator), c.goal) << c.text << " with " << c.separator;
}

TEST(Goal, TheShareOfDaysIsCountedAsTheBoxesAndTheSummaryWriteIt)
{
    EXPECT_EQ(GoalShareText(18, 24), "18 из 24 дней (75 %)");
    EXPECT_EQ(GoalShareText(0, 1), "0 из 1 дня (0 %)");
    EXPECT_EQ(GoalShareText(1, 21), "1 из 21 дня (5 %)");
    EXPECT_EQ(GoalShareText(2, 3), "2 из 3 дней (67 %)");
    EXPECT_EQ(GoalShareText(1, 8), "1 из 8 дней (13 %)");  // 12.5 rounds away from zero
    EXPECT_EQ(GoalShareText(199, 200), "199 из 200 дней (100 %)");
    EXPECT_EQ(GoalShareText(11, 11), "11 из 11 дней (100 %)");
}

}
