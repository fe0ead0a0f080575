#include "logic/Periods.h"

#include "logic/Figures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>

namespace {

// The days from 1 January 1970 of a civil date of any year (the day may run past its month's end,
// so that the first of a month after December is the first of January): for periods at the edge
// of the years a day can have.
DayNumber DaysFromCivil(int year, int month, int day)
{
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    year -= month <= 2 ? 1 : 0;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The floor of a / b for b > 0.
std::int32_t FloorDivide(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int32_t>(a >= 0 ? a / b : -((-a + b - 1) / b));
}

// 1 January 1970 was a Thursday: the Monday of its week is 3 days before it.
constexpr int DaysFromMondayTo1970 = 3;

std::string TwoDigits(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

int WeekdayOf(DayNumber day)
{
    return static_cast<int>((static_cast<std::int64_t>(day) + DaysFromMondayTo1970) % 7 + 7) % 7;
}

IsoWeek IsoWeekOf(DayNumber day)
{
    // A week belongs to the year its Thursday lies in.
    const DayNumber thursday = day - WeekdayOf(day) + 3;
    const int year = CalendarDateOf(thursday).year;
    return {year, (thursday - DaysFromCivil(year, 1, 1)) / 7 + 1};
}

Period PeriodOf(DayNumber day, PeriodKind kind)
{
    switch (kind) {
    case PeriodKind::Week:
        return {kind, FloorDivide(static_cast<std::int64_t>(day) + DaysFromMondayTo1970, 7)};
    case PeriodKind::Weekday:
        return {kind, WeekdayOf(day)};
    case PeriodKind::Month:
    case PeriodKind::Quarter:
    case PeriodKind::Year:
        break;
    }
    const CalendarDate date = CalendarDateOf(day);
    if (kind == PeriodKind::Month)
        return {kind, date.year * 12 + date.month - 1};
    if (kind == PeriodKind::Quarter)
        return {kind, date.year * 4 + (date.month - 1) / 3};
    return {kind, date.year};
}

Period PreviousPeriod(Period period)
{
    if (period.kind == PeriodKind::Weekday)
        return {period.kind, (period.key + 6) % 7};
    return {period.kind, period.key - 1};
}

Period NextPeriod(Period period)
{
    if (period.kind == PeriodKind::Weekday)
        return {period.kind, (period.key + 1) % 7};
    return {period.kind, period.key + 1};
}

DayRange DaysOf(Period period)
{
    switch (period.kind) {
    case PeriodKind::Week: {
        const DayNumber monday = period.key * 7 - DaysFromMondayTo1970;
        return {monday, monday + 6};
    }
    case PeriodKind::Month: {
        const int year = FloorDivide(period.key, 12);
        const int month = period.key - year * 12 + 1;
        return {DaysFromCivil(year, month, 1), DaysFromCivil(year, month + 1, 1) - 1};
    }
    case PeriodKind::Quarter: {
        const int year = FloorDivide(period.key, 4);
        const int month = (period.key - year * 4) * 3 + 1;
        return {DaysFromCivil(year, month, 1), DaysFromCivil(year, month + 3, 1) - 1};
    }
    case PeriodKind::Year:
        return {DaysFromCivil(period.key, 1, 1), DaysFromCivil(period.key + 1, 1, 1) - 1};
    case PeriodKind::Weekday:
        break;
    }
    return {};
}

int CalendarDaysOf(Period period)
{
    if (period.kind == PeriodKind::Weekday)
        return 1;
    const DayRange days = DaysOf(period);
    return days.to - days.from + 1;
}

std::string PlainLabel(Period period)
{
    switch (period.kind) {
    case PeriodKind::Week: {
        const IsoWeek week = IsoWeekOf(DaysOf(period).from);
        return std::to_string(week.year) + "-W" + TwoDigits(week.week);
    }
    case PeriodKind::Month: {
        const int year = FloorDivide(period.key, 12);
        return std::to_string(year) + "-" + TwoDigits(period.key - year * 12 + 1);
    }
    case PeriodKind::Quarter: {
        const int year = FloorDivide(period.key, 4);
        return std::to_string(year) + "-Q" + std::to_string(period.key - year * 4 + 1);
    }
    case PeriodKind::Year:
        return std::to_string(period.key);
    case PeriodKind::Weekday:
        break;
    }
    return std::to_string(period.key + 1);
}

std::string IsoDayText(DayNumber day)
{
    const CalendarDate date = CalendarDateOf(day);
    return std::to_string(date.year) + "-" + TwoDigits(date.month) + "-" + TwoDigits(date.day);
}

DayRange PeriodTotals::coveredDays(const PeriodTotal& total) const
{
    const DayRange days = DaysOf(total.period);
    if (kind == PeriodKind::Weekday || firstDay == NoDay)
        return days;
    return {std::max(days.from, firstDay), std::min(days.to, lastDay)};
}

bool PeriodTotals::isPartial(const PeriodTotal& total) const
{
    if (kind == PeriodKind::Weekday)
        return false;
    const DayRange whole = DaysOf(total.period);
    const DayRange covered = coveredDays(total);
    return covered.from != whole.from || covered.to != whole.to;
}

const PeriodTotal* PeriodTotals::previousOf(std::size_t index) const
{
    if (index == 0 || index >= periods.size() || kind == PeriodKind::Weekday)
        return nullptr;
    const PeriodTotal& before = periods[index - 1];
    return before.period == PreviousPeriod(periods[index].period) ? &before : nullptr;
}

namespace {

// The sums of one period while the lines are passed over.
// The lowest and highest figure start beyond every figure, which is finite, so that the first one
// replaces both without a test of its own.
struct Sums {
    std::size_t days = 0;
    std::size_t figures = 0;
    double total = 0;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    DayNumber lowestDay = NoDay;
    DayNumber highestDay = NoDay;
};

// The period of each day, remembering the last one found: the days of a file mostly run on within
// one period, so a month's calendar arithmetic is done about once a month, not once a line.
class PeriodFinder {
public:
    explicit PeriodFinder(PeriodKind kind) : m_kind(kind) { }

    std::int32_t keyOf(DayNumber day)
    {
        if (m_kind == PeriodKind::Weekday)
            return WeekdayOf(day);
        if (day < m_days.from || day > m_days.to) {
            const Period period = PeriodOf(day, m_kind);
            m_key = period.key;
            m_days = DaysOf(period);
        }
        return m_key;
    }
    // The days of the week, month, quarter or year keyOf() found last.
    DayRange lastDays() const { return m_days; }

private:
    PeriodKind m_kind;
    std::int32_t m_key = 0;
    DayRange m_days{1, 0};
};

}  // namespace

PeriodTotals TotalsByPeriod(std::span<const double> figures, std::span<const DayNumber> days, PeriodKind kind,
                            std::span<const DayNumber> moreDaysWithoutFigure)
{
    PeriodTotals result;
    result.kind = kind;
    // The span of the keys, so that every period's sums live in one array indexed by its key.
    PeriodFinder finder(kind);
    std::int32_t lowestKey = std::numeric_limits<std::int32_t>::max();
    std::int32_t highestKey = std::numeric_limits<std::int32_t>::min();
    // The first and last day, without a branch, so that the compiler looks at many days an
    // instruction. NoDay lies below every day, so it never raises the last day; for the first, the
    // days are shifted as unsigned numbers so that NoDay becomes the highest of all.
    constexpr std::uint32_t Shift = static_cast<std::uint32_t>(NoDay) + 1;
    std::uint32_t shiftedFirst = std::numeric_limits<std::uint32_t>::max();
    DayNumber lastDay = NoDay;
    for (const std::span<const DayNumber> some : {days, moreDaysWithoutFigure}) {
        // In locals: a store through a reference might change the days, as far as the compiler
        // knows, and would keep it from that.
        std::uint32_t first = shiftedFirst;
        DayNumber last = lastDay;
        for (const DayNumber day : some) {
            const std::uint32_t shifted = static_cast<std::uint32_t>(day) - Shift;
            first = shifted < first ? shifted : first;
            last = day > last ? day : last;
        }
        shiftedFirst = first;
        lastDay = last;
    }
    const DayNumber firstDay = static_cast<DayNumber>(shiftedFirst + Shift);
    if (lastDay == NoDay) {
        result.linesWithoutDay = days.size() + moreDaysWithoutFigure.size();
        return result;
    }
    result.firstDay = firstDay;
    result.lastDay = lastDay;
    if (kind == PeriodKind::Weekday) {
        lowestKey = 0;
        highestKey = 6;
    } else {
        lowestKey = PeriodOf(firstDay, kind).key;
        highestKey = PeriodOf(lastDay, kind).key;
    }

    std::vector<Sums> sums(static_cast<std::size_t>(highestKey - lowestKey) + 1);
    for (std::size_t i = 0; i < days.size();) {
        if (days[i] == NoDay) {
            ++result.linesWithoutDay;
            ++i;
            continue;
        }
        Sums& period = sums[static_cast<std::size_t>(finder.keyOf(days[i]) - lowestKey)];
        // The days of a file run on within one week, month, quarter or year, so the lines go by
        // such runs, whose running total stays in a register; a weekday changes with every day.
        std::size_t end = i + 1;
        if (kind != PeriodKind::Weekday) {
            const DayRange within = finder.lastDays();
            // NoDay lies below every day, so a line without one ends the run.
            while (end < days.size() && days[end] >= within.from && days[end] <= within.to)
                ++end;
        }
        period.days += end - i;
        // The period's sums stay in registers for the run: the stores of one line are not loaded
        // again by the next.
        Sums run = period;
        for (; i < end; ++i) {
            const double figure = figures[i];
            if (std::isnan(figure))
                continue;
            run.total = AddFigureQuickly(run.total, figure);
            if (figure < run.lowest) {
                run.lowest = figure;
                run.lowestDay = days[i];
            }
            if (figure > run.highest) {
                run.highest = figure;
                run.highestDay = days[i];
            }
            ++run.figures;
        }
        period = run;
    }
    for (const DayNumber day : moreDaysWithoutFigure) {
        if (day == NoDay)
            ++result.linesWithoutDay;
        else
            ++sums[static_cast<std::size_t>(finder.keyOf(day) - lowestKey)].days;
    }

    result.periods.reserve(static_cast<std::size_t>(
        std::count_if(sums.begin(), sums.end(), [](const Sums& period) { return period.days > 0; })));
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const Sums& period = sums[i];
        if (period.days == 0)
            continue;
        PeriodTotal total;
        total.period = {kind, lowestKey + static_cast<std::int32_t>(i)};
        total.days = period.days;
        total.figures = period.figures;
        total.total = period.total;
        total.average = static_cast<long double>(period.total) / static_cast<long double>(period.days);
        if (period.figures > 0) {
            total.lowest = period.lowest;
            total.highest = period.highest;
            total.lowestDay = period.lowestDay;
            total.highestDay = period.highestDay;
        }
        result.periods.push_back(total);
    }
    return result;
}

std::optional<double> ChangeInPercent(const PeriodTotals& totals, std::size_t index)
{
    const PeriodTotal* before = totals.previousOf(index);
    // A period the lines cover only in part earned for fewer days than a whole one could: a change
    // between the two would say more about where the file starts or ends than about the earnings.
    if (before == nullptr || before->total == 0 || totals.isPartial(totals.periods[index]) || totals.isPartial(*before))
        return std::nullopt;
    return (totals.periods[index].total - before->total) / std::abs(before->total) * 100;
}
