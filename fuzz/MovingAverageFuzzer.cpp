// The moving average of lines by a calendar window against a plain loop over every line: a window's
// total is the figures of the lines whose day lies in it added one by one in the lines' order from 0
// (AddFigure), bit for bit; its average that total over its lines, the lines without a figure among
// them, in extended precision; the drawn average within the rounding of the window's additions of
// its magnitudes. And the running totals of loads against the same plain loop from each load's start.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFigures.h"
#include "logic/Figures.h"
#include "logic/MovingAverage.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Mostly cents, sometimes no figure, huge ones or any finite double.
double SomeFigure(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
    case 1:
        return input.ConsumeIntegralInRange<int>(-1000000, 1000000) / 100.0;
    case 2:
        return std::numeric_limits<double>::quiet_NaN();
    case 3:
        return (input.ConsumeBool() ? 1 : -1) * std::ldexp(1.0, input.ConsumeIntegralInRange<int>(50, 1023));
    default:
        return AnyFiniteFigure(input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int windowDays = input.ConsumeIntegralInRange<int>(1, 400);
    // Days within a few years of one another, in any order, repeated, or none.
    const DayNumber firstDay = *DayNumberOf({input.ConsumeIntegralInRange<int>(1000, 9990), 1, 1});
    const int spanDays = input.ConsumeIntegralInRange<int>(1, 1500);
    const auto someDay = [&] {
        return input.ConsumeIntegralInRange<int>(0, 9) == 0 ? NoDay : firstDay + input.ConsumeIntegralInRange<int>(0, spanDays - 1);
    };
    const int count = input.ConsumeIntegralInRange<int>(1, 600);
    std::vector<double> figures;
    std::vector<DayNumber> days;
    std::vector<std::size_t> loadStarts;
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        if (input.ConsumeIntegralInRange<int>(0, 49) == 0)
            loadStarts.push_back(figures.size());
        figures.push_back(SomeFigure(input));
        days.push_back(someDay());
    }
    std::vector<DayNumber> moreDaysWithoutFigure;
    const int more = input.ConsumeIntegralInRange<int>(0, 20);
    for (int i = 0; i < more; ++i)
        moreDaysWithoutFigure.push_back(someDay());

    const MovingAverage average(figures, days, windowDays, moreDaysWithoutFigure);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const DayNumber day = days[i];
        const auto inWindow = [&](DayNumber lineDay) { return day != NoDay && lineDay != NoDay && lineDay <= day && lineDay > day - windowDays; };
        double total = 0;
        double magnitudes = 0;
        std::size_t lines = 0;
        for (std::size_t j = 0; j < figures.size(); ++j) {
            if (!inWindow(days[j]))
                continue;
            ++lines;
            if (!std::isnan(figures[j])) {
                total = AddFigure(total, figures[j]);
                magnitudes += std::fabs(figures[j]);
            }
        }
        for (const DayNumber moreDay : moreDaysWithoutFigure)
            lines += inWindow(moreDay) ? 1 : 0;
        FUZZ_CHECK(average.linesInWindow(day) == lines);
        FUZZ_CHECK(SameBits(average.exactTotal(day, figures, days), total));
        const std::optional<long double> exact = average.exactAverage(day, figures, days);
        FUZZ_CHECK(exact.has_value() == (lines > 0));
        if (!exact) {
            FUZZ_CHECK(std::isnan(average.drawnAverage(day)));
            continue;
        }
        FUZZ_CHECK(*exact == static_cast<long double>(total) / static_cast<long double>(lines));
        // Where the sum of magnitudes stays within the double range, the drawn average is as near
        // as its header promises; beyond it, some sum was lost on either side.
        if (std::isfinite(magnitudes) && magnitudes < 0x1p1000) {
            const double tolerance = static_cast<double>(lines + static_cast<std::size_t>(windowDays) + 2) * 0x1p-52
                                     * magnitudes / static_cast<double>(lines);
            FUZZ_CHECK(std::fabs(average.drawnAverage(day) - static_cast<double>(*exact)) <= tolerance);
        }
    }

    std::vector<double> totals(figures.size());
    RunningTotals(figures, loadStarts, totals);
    double runningTotal = 0;
    std::size_t nextStart = 0;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        for (; nextStart < loadStarts.size() && loadStarts[nextStart] <= i; ++nextStart) {
            if (loadStarts[nextStart] == i)
                runningTotal = 0;
        }
        if (!std::isnan(figures[i]))
            runningTotal = AddFigure(runningTotal, figures[i]);
        FUZZ_CHECK(SameBits(totals[i], runningTotal));
    }
    return 0;
}
