// The day of a statistics line, and a day as the command line gives it.
#include "logic/DayOfLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DayOfLine, TheFirstRealDateInTheDroppedPart)
{
    const CalendarDate march2{2026, 3, 2};
    // A date must lie wholly within the dropped part. It may be in either form, and its parts must
    // not touch other digits. Letters next to it do not matter. For example, in "$ 12345678901234
    // …" the date begins 17 characters in and runs past the end of the dropped part, so no day is
    // found.
    const struct {
        const char* row;
        std::string line;
        std::optional<CalendarDate> day;
    } cases[] = {
        {"the usual line", "02.03.2026 \xC7\xE0\xF0\xE0\xE1\xEE\xF2\xEE\xEA \xE7\xE0 \xE4\xE5\xED\xFC $ USD, \xE8\xF2\xEE\xE3 \xE7\xE0 \xF1\xF3\xF2\xEA\xE8: 125.40", march2},
        {"one-digit day and month", "2.3.2026 earned $ USD, total for the day: 1", march2},
        {"the other form", "2026-03-02 earned $ USD, total for the day: 1", march2},
        {"right after the dollar", "earned $ 02.03.2026 and more than twenty: 1", march2},
        {"Windows-1251 letters against it", "\xE4\xE5\xED\xFC" "02.03.2026" "\xC7 $ USD, total for the day: 1", march2},
        {"two dates: the first", "01.03.2026 to 02.03.2026 $ USD, total for the day: 1", CalendarDate{2026, 3, 1}},
        {"an unreal date is passed over for a real one", "31.02.2026 02.03.2026 $ USD, total for the day: 1", march2},
        {"a leap day", "29.02.2024 $ USD, total for the day: 1", CalendarDate{2024, 2, 29}},
        {"no leap day in 2023", "29.02.2023 $ USD, total for the day: 1", std::nullopt},
        {"no leap day in 1900", "1900-02-29 $ USD, total for the day: 1", std::nullopt},
        {"a leap day in 2000", "2000-02-29 $ USD, total for the day: 1", CalendarDate{2000, 2, 29}},
        {"month 13", "02.13.2026 $ USD, total for the day: 1", std::nullopt},
        {"day 0", "00.03.2026 $ USD, total for the day: 1", std::nullopt},
        {"year 999", "02.03.0999 $ USD, total for the day: 1", std::nullopt},
        {"inside a longer run before", "102.03.2026 $ USD, total for the day: 1", std::nullopt},
        {"inside a longer run after", "02.03.20261 $ USD, total for the day: 1", std::nullopt},
        {"a three-digit month", "02.003.2026 $ USD, total for the day: 1", std::nullopt},
        {"one-digit parts of the other form", "2026-3-2 $ USD, total for the day: 1", std::nullopt},
        {"only after the dropped part", "earned $ USD, total for the day: 02.03.2026", std::nullopt},
        {"across the end of the dropped part", "$ 12345678901234 02.03.2026 rest", std::nullopt},
        {"no dollar: the first 20 characters", "02.03.2026 heading without dollar 5", march2},
        {"no dollar, the date past 20", "a heading of twenty. 02.03.2026", std::nullopt},
        {"a line shorter than the dropped part", "02.03.2026", march2},
        {"no date at all", "Total $ USD, for the month: 3054.50", std::nullopt},
        {"an empty line", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const std::optional<DayNumber> day = DayOfLine(c.line);
        // This is asserted, so *c.day is read only when both sides have a day.
        ASSERT_EQ(day.has_value(), c.day.has_value());
        if (day) {
            EXPECT_EQ(CalendarDateOf(*day), *c.day);
        }
    }
}

TEST(DayOfLine, DaysCountFromTheFirstOfJanuary1970BothWays)
{
    // DayNumberOf and CalendarDateOf are inverses. Day 0 is the first of January 1970, and earlier
    // days are negative.
    const std::pair<CalendarDate, DayNumber> cases[] = {
        {{1970, 1, 1}, 0},
        {{1969, 12, 31}, -1},
        {{2000, 3, 1}, 11017},
        {{2026, 3, 2}, 20514},
        {{1000, 1, 1}, -354285},
        {{9999, 12, 31}, 2932896},
    };
    for (const auto& [date, number] : cases) {
        SCOPED_TRACE(number);
        EXPECT_EQ(DayNumberOf(date), number);
        EXPECT_EQ(CalendarDateOf(number), date);
    }
    // Every day of four centuries, one after another, and back.
    DayNumber expected = *DayNumberOf({1999, 1, 1});
    for (int year = 1999; year <= 2401; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day) {
                const std::optional<DayNumber> number = DayNumberOf({year, month, day});
                if (!number)
                    continue;
                ASSERT_EQ(*number, expected) << year << "-" << month << "-" << day;
                ASSERT_EQ(CalendarDateOf(*number), (CalendarDate{year, month, day}));
                ++expected;
            }
        }
    }
}

TEST(ParseDay, TheWholeTextIsOneDay)
{
    EXPECT_EQ(ParseDay("02.03.2026"), DayNumberOf({2026, 3, 2}));
    EXPECT_EQ(ParseDay("2.3.2026"), DayNumberOf({2026, 3, 2}));
    EXPECT_EQ(ParseDay("2026-03-02"), DayNumberOf({2026, 3, 2}));
    // The whole text must be one date: surrounding spaces, slashes, two-digit years, single-digit
    // parts in the dash form and unreal dates all give nothing.
    for (const char* wrong : {"", "02.03.2026 ", " 02.03.2026", "31.02.2026", "2026-3-2", "02/03/2026", "yesterday", "02.03.26"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(ParseDay(wrong), std::nullopt);
    }
}

}  // namespace
