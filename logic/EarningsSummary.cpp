#include "logic/EarningsSummary.h"

#include "logic/NumberFormat.h"
#include "logic/Windows1251.h"
#include "logic/StatisticsError.h"
#include "logic/WorkingLines.h"

namespace {

// The texts are written in UTF-8 here and kept as Windows-1251, like everything the logic speaks.
const std::string& AveragePrefix()
{
    static const std::string text = Utf8ToWindows1251("Средний заработок ");
    return text;
}
const std::string& TotalPrefix()
{
    static const std::string text = Utf8ToWindows1251("Всего заработано ");
    return text;
}
const std::string& DaysPrefix()
{
    static const std::string text = Utf8ToWindows1251("Всего дней ");
    return text;
}
constexpr const char* MoneySuffix = " $";

}  // namespace

EarningsSummary Summarise(double runningTotal, const WorkingLines& lines)
{
    return Summarise(runningTotal, lines.count());
}

EarningsSummary Summarise(double runningTotal, std::size_t days)
{
    EarningsSummary summary;
    summary.Total = runningTotal;
    // The line store holds at most 2^31 - 1 bytes, so the count always fits.
    summary.Days = static_cast<std::int32_t>(days);
    // No days left (an empty file, or nothing but blank lines) has no average: the user is told so
    // and the texts under the chart keep what they said.
    if (summary.Days == 0) {
        throw StatisticsError(runningTotal == 0 ? "Invalid floating point operation"
                                                : "Floating point division by zero");
    }
    summary.Average = static_cast<long double>(summary.Total) / static_cast<long double>(summary.Days);
    return summary;
}

SummaryLines SummaryTexts(const EarningsSummary& summary, char decimalSeparator)
{
    return {
        AveragePrefix() + FormatGeneral(summary.Average, decimalSeparator) + MoneySuffix,
        TotalPrefix() + FormatGeneral(summary.Total, decimalSeparator) + MoneySuffix,
        DaysPrefix() + std::to_string(summary.Days),
    };
}
