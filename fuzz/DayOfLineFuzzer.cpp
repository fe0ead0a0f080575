// DayOfLine on any line: a day it finds is a real date, written in one of the two forms in the
// part of the line the record rule drops, not inside a longer run of digits; and no real date
// stands there earlier. Days and dates convert both ways.
#include "fuzz/FuzzCheck.h"
#include "logic/DayOfLine.h"
#include "logic/RecordRule.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Every way the date may be written: dd.mm.yyyy with one or two digits for the day and the month,
// and yyyy-mm-dd.
std::vector<std::string> Spellings(CalendarDate date)
{
    std::vector<std::string> spellings;
    char text[32];
    for (const char* form : {"%d.%d.%04d", "%02d.%d.%04d", "%d.%02d.%04d", "%02d.%02d.%04d"}) {
        std::snprintf(text, sizeof text, form, date.day, date.month, date.year);
        spellings.emplace_back(text);
    }
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    spellings.emplace_back(text);
    return spellings;
}

// Where the first spelling of `date` stands on its own within the first `dropped` bytes, or npos.
std::size_t FirstStandingAt(std::string_view line, std::size_t dropped, CalendarDate date)
{
    std::size_t first = std::string_view::npos;
    for (const std::string& spelling : Spellings(date)) {
        for (std::size_t at = line.find(spelling); at != std::string_view::npos; at = line.find(spelling, at + 1)) {
            const std::size_t end = at + spelling.size();
            const bool standing = (at == 0 || !IsDigit(line[at - 1])) && (end == line.size() || !IsDigit(line[end]));
            if (standing && end <= dropped && at < first)
                first = at;
        }
    }
    return first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::size_t dropped = RecordRuleDroppedBytes(line.data(), line.size());
    const std::optional<DayNumber> day = DayOfLine(line);
    if (day) {
        const CalendarDate date = CalendarDateOf(*day);
        FUZZ_CHECK(DayNumberOf(date) == day);
        const std::size_t at = FirstStandingAt(line, dropped, date);
        FUZZ_CHECK(at != std::string_view::npos);
        // No real date stands on its own before it: a day found is the first.
        for (std::size_t earlier = 0; earlier < at; ++earlier) {
            if (!IsDigit(line[earlier]) || (earlier > 0 && IsDigit(line[earlier - 1])))
                continue;
            for (std::size_t length = 8; length <= 10 && earlier + length <= dropped; ++length) {
                const std::string_view candidate = line.substr(earlier, length);
                const std::size_t end = earlier + length;
                if (end < line.size() && IsDigit(line[end]))
                    continue;
                FUZZ_CHECK(!ParseDay(candidate));
            }
        }
    }
    // A day as the command line gives it reads back as the same day in both forms.
    if (const std::optional<DayNumber> given = ParseDay(line)) {
        for (const std::string& spelling : Spellings(CalendarDateOf(*given)))
            FUZZ_CHECK(ParseDay(spelling) == given);
    }
    return 0;
}
