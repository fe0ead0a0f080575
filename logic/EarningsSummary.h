#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class WorkingLines;

struct EarningsSummary {
    double Total = 0;
    std::int32_t Days = 0;
    long double Average = 0;  // Total / Days, formed in extended precision.
};

// The three texts shown under the chart, as Windows-1251 bytes.
struct SummaryLines {
    std::string average;  // "Средний заработок <Average> $"
    std::string total;    // "Всего заработано <Total> $"
    std::string days;     // "Всего дней <Days>"
};

// Days is the number of working lines; Average is Total / Days. Throws StatisticsError with
// "Invalid floating point operation" for 0 / 0 and "Floating point division by zero" for any
// other total over no days.
EarningsSummary Summarise(double runningTotal, const WorkingLines& lines);
// The same for `days` working lines, as a file that is followed counts them on.
EarningsSummary Summarise(double runningTotal, std::size_t days);

SummaryLines SummaryTexts(const EarningsSummary& summary, char decimalSeparator);
