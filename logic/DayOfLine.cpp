#include "logic/DayOfLine.h"

#include "logic/RecordRule.h"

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
    if (line.size() >= 10 && IsDigit(line[0]) && (line.size() == 10 || !IsDigit(line[10]))) {
        if (const std::optional<DateMatch> match = DateAt(line, 0); match && match->end == 10) {
            if (const std::optional<DayNumber> day = DayNumberOf(match->date))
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
