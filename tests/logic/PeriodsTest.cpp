#include "logic/Periods.h"

#include "logic/NumberFormat.h"
#include "logic/StatisticsLoad.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

DayNumber Day(int year, int month, int day)
{
    return *DayNumberOf({year, month, day});
}

// Each kind of period of a few days at the edges of weeks, months and years: its key's label, its
// first and last calendar day.
TEST(Periods, EveryDayHasItsWeekMonthQuarterYearAndWeekday)
{
    struct Case {
        CalendarDate day;
        PeriodKind kind;
        const char* label;
        CalendarDate first;
        CalendarDate last;
    };
    const Case cases[] = {
        // ISO weeks: 2026 has 53 of them, and its last holds 1 January 2027; 2024-12-30 is in 2025-W01.
        {{2026, 12, 31}, PeriodKind::Week, "2026-W53", {2026, 12, 28}, {2027, 1, 3}},
        {{2027, 1, 1}, PeriodKind::Week, "2026-W53", {2026, 12, 28}, {2027, 1, 3}},
        {{2027, 1, 4}, PeriodKind::Week, "2027-W01", {2027, 1, 4}, {2027, 1, 10}},
        {{2024, 12, 30}, PeriodKind::Week, "2025-W01", {2024, 12, 30}, {2025, 1, 5}},
        {{2026, 3, 11}, PeriodKind::Week, "2026-W11", {2026, 3, 9}, {2026, 3, 15}},
        {{1969, 12, 28}, PeriodKind::Week, "1969-W52", {1969, 12, 22}, {1969, 12, 28}},
        {{1000, 1, 1}, PeriodKind::Week, "1000-W01", {999, 12, 30}, {1000, 1, 5}},
        {{2024, 2, 29}, PeriodKind::Month, "2024-02", {2024, 2, 1}, {2024, 2, 29}},
        {{2026, 12, 31}, PeriodKind::Month, "2026-12", {2026, 12, 1}, {2026, 12, 31}},
        {{9999, 12, 31}, PeriodKind::Month, "9999-12", {9999, 12, 1}, {9999, 12, 31}},
        {{2026, 3, 31}, PeriodKind::Quarter, "2026-Q1", {2026, 1, 1}, {2026, 3, 31}},
        {{2026, 10, 1}, PeriodKind::Quarter, "2026-Q4", {2026, 10, 1}, {2026, 12, 31}},
        {{1900, 7, 4}, PeriodKind::Year, "1900", {1900, 1, 1}, {1900, 12, 31}},
        {{2026, 3, 9}, PeriodKind::Weekday, "1", {0, 0, 0}, {0, 0, 0}},
        {{2026, 3, 15}, PeriodKind::Weekday, "7", {0, 0, 0}, {0, 0, 0}},
        {{1970, 1, 1}, PeriodKind::Weekday, "4", {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const DayNumber day = Day(c.day.year, c.day.month, c.day.day);
        SCOPED_TRACE(IsoDayText(day) + " " + c.label);
        const Period period = PeriodOf(day, c.kind);
        EXPECT_EQ(PlainLabel(period), c.label);
        if (c.kind == PeriodKind::Weekday)
            continue;
        const DayRange days = DaysOf(period);
        EXPECT_EQ(CalendarDateOf(days.from), c.first);
        EXPECT_EQ(CalendarDateOf(days.to), c.last);
        EXPECT_EQ(CalendarDaysOf(period), days.to - days.from + 1);
        // The periods next to it touch it.
        EXPECT_EQ(DaysOf(NextPeriod(period)).from, days.to + 1);
        EXPECT_EQ(DaysOf(PreviousPeriod(period)).to, days.from - 1);
        EXPECT_EQ(PeriodOf(days.from, c.kind), period);
        EXPECT_EQ(PeriodOf(days.to, c.kind), period);
    }
    EXPECT_EQ(IsoWeekOf(Day(2026, 12, 31)).week, 53);
    EXPECT_EQ(IsoWeekOf(Day(2027, 1, 1)).year, 2026);
}

// Days in any order, repeated and with gaps, lines without a figure and without a day: each
// period's days, total and average are those of the summary of that period's calendar days,
// text for text, and the lines without a day are counted apart.
TEST(Periods, EveryPeriodsTotalIsTheSummaryOfItsCalendarDays)
{
    std::mt19937 random(7);
    std::string text;
    const DayNumber start = Day(2025, 11, 20);
    for (int i = 0; i < 900; ++i) {
        const DayNumber day = start + static_cast<DayNumber>(random() % 500);
        const CalendarDate date = CalendarDateOf(day);
        const int kind = static_cast<int>(random() % 20);
        const std::string figure = kind == 0 ? "n/a" : std::to_string(random() % 100000) + "." + std::to_string(random() % 100);
        if (kind == 1) {
            text += "no day at all $ earned on this day: 5\r\n";
            continue;
        }
        char dateText[16];
        std::snprintf(dateText, sizeof dateText, "%02d.%02d.%04d", date.day, date.month, date.year);
        text += std::string(dateText) + " $ earned on this day: " + figure + "\r\n";
    }
    TemporaryDirectory directory;
    const auto file = directory.write("days.txt", text);
    const ReducedFile reduced = LoadReducedFile(file, '.', 0, LineDays::Read);
    for (const PeriodKind kind : {PeriodKind::Week, PeriodKind::Month, PeriodKind::Quarter, PeriodKind::Year}) {
        const PeriodTotals totals = TotalsByPeriod(reduced.figures, reduced.days, kind);
        EXPECT_GT(totals.linesWithoutDay, 0u);
        std::size_t days = totals.linesWithoutDay;
        for (const PeriodTotal& period : totals.periods) {
            SCOPED_TRACE(PlainLabel(period.period));
            const DayRange range = DaysOf(period.period);
            const LoadOutcome summary = SummariseStatisticsFile(file, '.', range);
            EXPECT_EQ(summary.summary.Days, static_cast<std::int32_t>(period.days));
            EXPECT_EQ(FormatGeneral(summary.summary.Total, '.'), FormatGeneral(period.total, '.'));
            EXPECT_EQ(FormatGeneral(summary.summary.Average, '.'), FormatGeneral(period.average, '.'));
            days += period.days;
        }
        EXPECT_EQ(days, reduced.lines.count());
    }
}

// The first and last periods are partial where the days begin after their first day or end before
// their last; a change is told against the period just before, where it has a line.
TEST(Periods, PartialPeriodsAndThePeriodBefore)
{
    const double figures[] = {10, std::nan(""), 30, 20, 40};
    const DayNumber days[] = {Day(2026, 2, 20), Day(2026, 3, 1), Day(2026, 3, 31), Day(2026, 3, 2), Day(2026, 5, 2)};
    const PeriodTotals totals = TotalsByPeriod(figures, days, PeriodKind::Month, std::span<const DayNumber>(days + 1, 1));
    ASSERT_EQ(totals.periods.size(), 3u);
    EXPECT_TRUE(totals.isPartial(totals.periods[0]));
    EXPECT_EQ(totals.coveredDays(totals.periods[0]).to - totals.coveredDays(totals.periods[0]).from + 1, 9);
    EXPECT_FALSE(totals.isPartial(totals.periods[1]));
    EXPECT_TRUE(totals.isPartial(totals.periods[2]));
    // March: two lines with a figure, one without, and one more without a figure given apart.
    EXPECT_EQ(totals.periods[1].days, 4u);
    EXPECT_EQ(totals.periods[1].figures, 2u);
    EXPECT_EQ(totals.periods[1].total, 50.0);
    EXPECT_EQ(totals.periods[1].average, 12.5L);
    EXPECT_EQ(totals.periods[1].lowestDay, Day(2026, 3, 2));
    EXPECT_EQ(totals.periods[1].highestDay, Day(2026, 3, 31));
    EXPECT_EQ(totals.previousOf(1), &totals.periods[0]);
    EXPECT_EQ(totals.previousOf(2), nullptr) << "April has no line";

    const PeriodTotals weekdays = TotalsByPeriod(figures, days, PeriodKind::Weekday);
    EXPECT_EQ(weekdays.periods.size(), 5u);
    EXPECT_EQ(ChangeInPercent(weekdays, 1), std::nullopt) << "a weekday has no period before it";
    const PeriodTotals none = TotalsByPeriod({}, {}, PeriodKind::Year, std::span<const DayNumber>(&NoDay, 1));
    EXPECT_TRUE(none.periods.empty());
    EXPECT_EQ(none.linesWithoutDay, 1u);
}

// The change to the period before is told in per cent of the earlier total's size, so a loss that
// shrinks is a rise; it is left out where that period has no line or a total of 0.
TEST(Periods, TheChangeToThePeriodBefore)
{
    // The lines cover the months from 1 January to 31 August whole.
    const double figures[] = {0, 200, 250, -100, -50, 0, 10, 30, 0};
    const DayNumber days[] = {Day(2026, 1, 1), Day(2026, 1, 5), Day(2026, 2, 5), Day(2026, 3, 5), Day(2026, 4, 5),
                              Day(2026, 5, 5), Day(2026, 6, 5), Day(2026, 8, 5), Day(2026, 8, 31)};
    const PeriodTotals totals = TotalsByPeriod(figures, days, PeriodKind::Month);
    ASSERT_EQ(totals.periods.size(), 7u);
    EXPECT_EQ(ChangeInPercent(totals, 0), std::nullopt) << "the first period";
    EXPECT_EQ(ChangeInPercent(totals, 1), 25.0);
    EXPECT_EQ(ChangeInPercent(totals, 2), -140.0);
    EXPECT_EQ(ChangeInPercent(totals, 3), 50.0) << "a loss halved";
    EXPECT_EQ(ChangeInPercent(totals, 4), 100.0);
    EXPECT_EQ(ChangeInPercent(totals, 5), std::nullopt) << "May earned 0";
    EXPECT_EQ(ChangeInPercent(totals, 6), std::nullopt) << "July has no line";

    // Without the ends' lines, January starts on the 5th and August ends on the 5th: a part of a
    // month is compared with no other month, nor another with it.
    const PeriodTotals cut = TotalsByPeriod(std::span(figures).subspan(1, 7), std::span(days).subspan(1, 7), PeriodKind::Month);
    EXPECT_EQ(ChangeInPercent(cut, 1), std::nullopt) << "February against a part of January";
    EXPECT_EQ(ChangeInPercent(cut, 2), -140.0);
    EXPECT_EQ(ChangeInPercent(cut, 6), std::nullopt) << "a part of August";
}

}  // namespace
