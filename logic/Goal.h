#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A daily goal: what a person aims to earn a day, and how many days reached it. Plain C++.

// Reads a goal typed by a person or given on the command line: as a figure is read (ReadFigure()),
// with a full stop taken for the regional decimal separator, so that either separator works where
// the regional one is a comma. Nothing where the text is no number or lies beyond the double range.
std::optional<double> ReadGoal(std::string_view text, char decimalSeparator);

// The Russian noun form after a count, by the usual rule: `One` after 1, 21, 101 (not 11), `Few`
// after 2 to 4, 22 to 24 (not 12 to 14), `Many` after everything else.
enum class RussianPlural { One, Few, Many };
RussianPlural RussianPluralOf(std::uint64_t count);

// How many of `days` lines reached the goal, as the summary and the statistics boxes write it, in
// UTF-8: "18 из 24 дней (75 %)", the share rounded to a whole per cent (half away from zero).
// `days` is at least 1.
std::string GoalShareText(std::size_t atOrAboveGoal, std::size_t days);
