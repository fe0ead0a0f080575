// The statistics of a stretch of points against a plain loop over the same points: the total is the
// figures added one by one from 0 (AddFigure), bit for bit; the average that total over the count in
// extended precision; the lowest and highest the first point of the smallest and largest figure.
// And the points within two X values against a plain scan of every X.
#include "chart/LineSeries.h"
#include "chart/RangeStatistics.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFigures.h"
#include "logic/Figures.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace {

// Mostly figures a file gives, runs of one value, sometimes huge ones or any finite double.
double SomeFigure(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return input.ConsumeIntegralInRange<int>(-1000000, 1000000) / 100.0;
    case 1:
        return (input.ConsumeBool() ? 1 : -1) * std::ldexp(1.0, input.ConsumeIntegralInRange<int>(1000, 1023));
    case 2:
        return input.ConsumeBool() ? 0.0 : -0.0;
    default:
        return AnyFiniteFigure(input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    LineSeries series;
    const bool xIsIndex = input.ConsumeBool();
    const int count = input.ConsumeIntegralInRange<int>(1, 3000);
    double figure = SomeFigure(input);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        if (!input.ConsumeBool())
            figure = SomeFigure(input);
        const double x = xIsIndex ? double(series.count())
                                  : (series.empty() ? 0 : series.x(series.count() - 1)) + input.ConsumeIntegralInRange<int>(0, 2);
        series.append(x, figure, u"p");
    }
    const std::size_t n = series.count();
    if (n == 0)
        return 0;

    const std::size_t first = input.ConsumeIntegralInRange<std::size_t>(0, n - 1);
    const std::size_t last = input.ConsumeIntegralInRange<std::size_t>(first + 1, n);
    const RangeStatistics statistics = statisticsOf(series, first, last);
    double total = 0;
    std::size_t lowest = first;
    std::size_t highest = first;
    for (std::size_t i = first; i < last; ++i) {
        total = AddFigure(total, series.y(i));
        if (series.y(i) < series.y(lowest))
            lowest = i;
        if (series.y(i) > series.y(highest))
            highest = i;
    }
    FUZZ_CHECK(statistics.first == first && statistics.last == last && statistics.count() == last - first);
    FUZZ_CHECK(SameBits(statistics.total, total));
    FUZZ_CHECK(statistics.average == static_cast<long double>(total) / static_cast<long double>(last - first));
    FUZZ_CHECK(statistics.lowest == lowest);
    FUZZ_CHECK(statistics.highest == highest);

    // Two X values around, between or beyond the points, in either order.
    const double span = series.x(n - 1) + 2;
    const double fromX = input.ConsumeFloatingPointInRange<double>(-1, span);
    const double toX = input.ConsumeBool() ? fromX : input.ConsumeFloatingPointInRange<double>(-1, span);
    std::optional<std::pair<std::size_t, std::size_t>> within;
    for (std::size_t i = 0; i < n; ++i) {
        if (series.x(i) >= std::min(fromX, toX) && series.x(i) <= std::max(fromX, toX))
            within = std::pair{within ? within->first : i, i + 1};
    }
    FUZZ_CHECK(pointsWithin(series, fromX, toX) == within);
    return 0;
}
