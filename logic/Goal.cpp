/*
 * Reads a typed goal that may use either decimal separator, picks the Russian noun form after a
 * count, and writes the share of days that reached the goal.
 */
#include "logic/Goal.h"

#include "logic/Figures.h"

#include <algorithm>
#include <cmath>

std::optional<double> ReadGoal(std::string_view text, char decimalSeparator)
{
    std::string regional(text);
    // With a comma separator, "1.5" becomes "1,5" before ReadFigure reads it; where the separator
    // is already a full stop, nothing changes.
    std::replace(regional.begin(), regional.end(), '.', decimalSeparator);
    return ReadFigure(regional, decimalSeparator);
}

RussianPlural RussianPluralOf(std::uint64_t count)
{
    const std::uint64_t lastTwo = count % 100;
    const std::uint64_t last = count % 10;
    // 11 ends in 1 but goes on to Many, since 1 is not in 2 to 4.
    if (last == 1 && lastTwo != 11)
        return RussianPlural::One;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return RussianPlural::Few;
    return RussianPlural::Many;
}

std::string GoalShareText(std::size_t atOrAboveGoal, std::size_t days)
{
    // After «из» the noun is in the genitive: «из 1 дня», «из 21 дня», «из 24 дней».
    const char* const noun = RussianPluralOf(days) == RussianPlural::One ? "дня" : "дней";
    // Half a per cent rounds up: 1 of 8 days is 12.5, written as 13.
    const long percent = std::lround(100.0L * static_cast<long double>(atOrAboveGoal) / static_cast<long double>(days));
    return std::to_string(atOrAboveGoal) + " из " + std::to_string(days) + " " + noun + " (" + std::to_string(percent) + " %)";
}
