#pragma once

#include "logic/DayOfLine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The periods days are totalled by: ISO 8601 weeks (Monday to Sunday, numbered in their week-year),
// the calendar's months, quarters and years, and the days of the week. Plain C++.
enum class PeriodKind { Week, Month, Quarter, Year, Weekday };

// One period of a kind. Its key orders the periods of a kind in time: for a week, the count of weeks
// from the one of 1 January 1970; for a month, year * 12 + month - 1; for a quarter, year * 4 +
// quarter - 1; for a year, the year; for a weekday, 0 (Monday) to 6 (Sunday).
struct Period {
    PeriodKind kind = PeriodKind::Month;
    std::int32_t key = 0;
    friend bool operator==(const Period&, const Period&) = default;
    friend auto operator<=>(const Period&, const Period&) = default;
};

Period PeriodOf(DayNumber day, PeriodKind kind);
// The period before and after, of the same kind; a weekday's are the days before and after it.
Period PreviousPeriod(Period period);
Period NextPeriod(Period period);
// The first and last calendar day of a period; every day for a weekday, which is no stretch of days.
DayRange DaysOf(Period period);
// How many calendar days the period has: 7, 28 to 31, 90 to 92, 365 or 366; 1 for a weekday.
int CalendarDaysOf(Period period);
// The ISO week-year and week number (1 to 53) of a day.
struct IsoWeek {
    int year = 0;
    int week = 0;
};
IsoWeek IsoWeekOf(DayNumber day);
// The weekday of a day: 0 (Monday) to 6 (Sunday).
int WeekdayOf(DayNumber day);

// The period's label in the plain forms a spreadsheet or a script reads: "2026-W11" (the ISO
// week-year), "2026-03", "2026-Q1", "2026", and "1" to "7" for Monday to Sunday.
std::string PlainLabel(Period period);
// A day as yyyy-mm-dd.
std::string IsoDayText(DayNumber day);

// What the lines of one period earned, by the summary's rule: `total` adds their figures in the
// lines' order from 0 with AddFigure(), `days` counts their lines, the lines without a figure
// among them, and `average` is total / days formed in extended precision, as the summary's is.
struct PeriodTotal {
    Period period;
    std::size_t days = 0;
    // The lines with a figure.
    std::size_t figures = 0;
    double total = 0;
    long double average = 0;
    // The lowest and highest figure, and the day of the first line that has it; nothing where no
    // line of the period has a figure.
    std::optional<double> lowest;
    std::optional<double> highest;
    DayNumber lowestDay = NoDay;
    DayNumber highestDay = NoDay;
};

struct PeriodTotals {
    PeriodKind kind = PeriodKind::Month;
    // The periods that have a line, in time order.
    std::vector<PeriodTotal> periods;
    // The lines that have no day and so belong to no period.
    std::size_t linesWithoutDay = 0;
    // The first and last day of all the lines that have one; NoDay where none has.
    DayNumber firstDay = NoDay;
    DayNumber lastDay = NoDay;

    // The days of a period that the lines' days cover: its own, cut to [firstDay, lastDay]. A
    // period is partial where this is less than the whole of it.
    DayRange coveredDays(const PeriodTotal& total) const;
    bool isPartial(const PeriodTotal& total) const;
    // The period before `index` of the same kind where it has a line: what a change is told against.
    const PeriodTotal* previousOf(std::size_t index) const;
};

// The totals of lines given in their order by their figures (NaN: the line has no figure) and their
// days (NoDay: the line has none), both of one length; `moreDaysWithoutFigure` are the days of
// further lines that have no figure, counted in their periods as the others. One pass over the
// lines, whatever the kind.
PeriodTotals TotalsByPeriod(std::span<const double> figures, std::span<const DayNumber> days, PeriodKind kind,
                            std::span<const DayNumber> moreDaysWithoutFigure = {});

// The change of the total of `totals.periods[index]` to that of the period before it of the same
// kind, in per cent of the earlier total's size (so a loss that shrinks is a rise): what the period
// views, the table and --totals write beside a period. Nothing where that period has no line or a
// total of 0, where either period is covered by the lines only in part (the first and the last may
// be), or the periods are weekdays.
std::optional<double> ChangeInPercent(const PeriodTotals& totals, std::size_t index);
