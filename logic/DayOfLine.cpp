#include "logic/DayOfLine.h"

#include "logic/RecordRule.h"

#include <initializer_list>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The run of digits starting at `at`: its value and its length (at most five are counted).
struct DigitRun {
    int value = 0;
    std::size_t length = 0;
};
DigitRun DigitsAt(std::string_view text, std::size_t at)
{
    DigitRun run;
    while (at + run.length < text.size() && IsDigit(text[at + run.length]) && run.length < 5) {
        run.value = run.value * 10 + (text[at + run.length] - '0');
        ++run.length;
    }
    return run;
}

// A date of either form starting at `at` in `text`, with the byte after it; the byte after must
// not be a digit, and neither may the byte before `at` (the caller sees to that).
struct DateMatch {
    CalendarDate date;
    std::size_t end;
};
std::optional<DateMatch> DateAt(std::string_view text, std::size_t at)
{
    const auto followedBy = [&](std::size_t position, char c) { return position < text.size() && text[position] == c; };
    const auto endsRun = [&](std::size_t position) { return position >= text.size() || !IsDigit(text[position]); };
    const DigitRun first = DigitsAt(text, at);
    std::size_t next = at + first.length;
    if ((first.length == 1 || first.length == 2) && followedBy(next, '.')) {
        const DigitRun month = DigitsAt(text, next + 1);
        const std::size_t afterMonth = next + 1 + month.length;
        if ((month.length == 1 || month.length == 2) && followedBy(afterMonth, '.')) {
            const DigitRun year = DigitsAt(text, afterMonth + 1);
            const std::size_t end = afterMonth + 1 + year.length;
            if (year.length == 4 && endsRun(end))
                return DateMatch{{year.value, month.value, first.value}, end};
        }
        return std::nullopt;
    }
    if (first.length == 4 && followedBy(next, '-')) {
        const DigitRun month = DigitsAt(text, next + 1);
        const std::size_t afterMonth = next + 1 + month.length;
        if (month.length == 2 && followedBy(afterMonth, '-')) {
            const DigitRun day = DigitsAt(text, afterMonth + 1);
            const std::size_t end = afterMonth + 1 + day.length;
            if (day.length == 2 && endsRun(end))
                return DateMatch{{first.value, month.value, day.value}, end};
        }
    }
    return std::nullopt;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

// "dd.mm.yyyy" or "yyyy-mm-dd" in the ten bytes at `text`, with two-digit day and month.
std::optional<CalendarDate> TenByteDate(const char* text)
{
    const auto digits = [text](std::initializer_list<int> at) {
        for (const int i : at) {
            if (!IsDigit(text[i]))
                return false;
        }
        return true;
    };
    const auto value = [text](int at, int count) {
        int number = 0;
        for (int i = at; i < at + count; ++i)
            number = number * 10 + (text[i] - '0');
        return number;
    };
    if (text[2] == '.' && text[5] == '.' && digits({0, 1, 3, 4, 6, 7, 8, 9}))
        return CalendarDate{value(6, 4), value(3, 2), value(0, 2)};
    if (text[4] == '-' && text[7] == '-' && digits({0, 1, 2, 3, 5, 6, 8, 9}))
        return CalendarDate{value(0, 4), value(5, 2), value(8, 2)};
    return std::nullopt;
}

// DayNumberOf(), remembering the month asked for last on this thread: the lines of a file run
// through a month one day after the other.
std::optional<DayNumber> DayNumberOfRecentMonth(CalendarDate date)
{
    struct Month {
        int year = 0;
        int month = 0;
        int days = 0;
        DayNumber first = 0;
    };
    thread_local Month recent;
    if (date.year != recent.year || date.month != recent.month) {
        const std::optional<DayNumber> first = DayNumberOf({date.year, date.month, 1});
        if (!first)
            return std::nullopt;
        recent = {date.year, date.month, DaysInMonth(date.year, date.month), *first};
    }
    if (date.day < 1 || date.day > recent.days)
        return std::nullopt;
    return recent.first + (date.day - 1);
}

}  // namespace

std::optional<DayNumber> DayNumberOf(CalendarDate date)
{
    if (date.year < 1000 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1
        || date.day > DaysInMonth(date.year, date.month))
        return std::nullopt;
    // Days from the civil date, counting years from March so that the leap day comes last.
    const int year = date.year - (date.month <= 2 ? 1 : 0);
    const int era = year / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

CalendarDate CalendarDateOf(DayNumber day)
{
    const int shifted = day + 719468;
    const int era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const int dayOfEra = shifted - era * 146097;
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int dayOfMonth = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const int month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, dayOfMonth};
}

std::optional<DayNumber> ParseDay(std::string_view text)
{
    const std::optional<DateMatch> match = text.empty() || !IsDigit(text.front()) ? std::nullopt : DateAt(text, 0);
    if (!match || match->end != text.size())
        return std::nullopt;
    return DayNumberOf(match->date);
}

std::optional<DayNumber> DayOfLine(std::string_view line)
{
    // The usual line starts with its date. The record rule drops at least the first 20 bytes of a
    // line (of a shorter one, all of it), so a date of 10 bytes at the start lies within what it
    // drops, and nothing can come before it: the date is the line's day without a look for the "$".
    if (line.size() >= 10 && (line.size() == 10 || !IsDigit(line[10]))) {
        if (const std::optional<CalendarDate> date = TenByteDate(line.data())) {
            if (const std::optional<DayNumber> day = DayNumberOfRecentMonth(*date))
                return day;
        }
    }
    const std::size_t dropped = RecordRuleDroppedBytes(line.data(), line.size());
    for (std::size_t at = 0; at < dropped; ++at) {
        if (!IsDigit(line[at]) || (at > 0 && IsDigit(line[at - 1])))
            continue;
        const std::optional<DateMatch> match = DateAt(line, at);
        if (!match || match->end > dropped)
            continue;
        if (const std::optional<DayNumber> day = DayNumberOf(match->date))
            return day;
    }
    return std::nullopt;
}
