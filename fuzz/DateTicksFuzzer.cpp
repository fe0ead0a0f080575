// The date axis's ticks for any series of days (runs of one day, gaps, days out of order, points
// without a day), any view of it and any label widths: the ticks' points increase and lie in the
// view; where the visible days never fall, each tick's day lies in a later calendar period of the
// step (day, Monday's week, month, quarter, run of years) than the tick before, worked out here
// from QDate, and no point between them lies in a later one than that tick's, so a tick stands on
// the first point of its period; where they never rise, the same holds mirrored; and the labels,
// each counting a fifth more than its width where the bottom axis puts it, do not overlap.
#include "chart/ChartLayout.h"
#include "chart/DateTicks.h"
#include "chart/LineSeries.h"
#include "fuzz/FuzzCheck.h"
#include "logic/DayOfLine.h"

#include <QDate>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// The period of `step` a day lies in, as a number that grows with the periods.
long long PeriodOf(DayNumber day, DateStepSize step)
{
    const QDate date = QDate(1970, 1, 1).addDays(day);
    switch (step.unit) {
    case DateStep::Day:
        return day;
    case DateStep::Week:
        return QDate(1970, 1, 1).daysTo(date.addDays(1 - date.dayOfWeek()));
    case DateStep::Month:
        return date.year() * 12LL + date.month() - 1;
    case DateStep::Quarter:
        return date.year() * 4LL + (date.month() - 1) / 3;
    case DateStep::Year:
        break;
    }
    return static_cast<long long>(std::floor(double(date.year()) / step.years));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    LineSeries series;
    const bool xIsIndex = input.ConsumeBool();
    const int count = input.ConsumeIntegralInRange<int>(1, 2000);
    // From 1900 to 2100, a day or more apart, sometimes the same day, sometimes back or none.
    DayNumber day = input.ConsumeIntegralInRange<DayNumber>(-25567, 47482);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        switch (input.ConsumeIntegralInRange<int>(0, 7)) {
        case 0:
            break;
        case 1:
            day += input.ConsumeIntegralInRange<int>(2, 400);
            break;
        case 2:
            day -= input.ConsumeIntegralInRange<int>(1, 40);
            break;
        default:
            day += 1;
            break;
        }
        const double x = xIsIndex ? double(series.count())
                                  : (series.empty() ? 0 : series.x(series.count() - 1)) + input.ConsumeIntegralInRange<int>(0, 2);
        series.append(x, 1, u"p", input.ConsumeIntegralInRange<int>(0, 15) == 0 ? NoDay : day);
    }
    // A view of part of the series, or beyond it, on a plot of 1 to 2000 pixels inside the chart.
    const AxisRange all = series.xRange();
    const double spread = all.max - all.min + 1;
    const double from = all.min + spread * input.ConsumeIntegralInRange<int>(-100, 1000) / 1000.0;
    const double to = from + spread * input.ConsumeIntegralInRange<int>(0, 1100) / 1000.0;
    const double leftPx = input.ConsumeIntegralInRange<int>(0, 200);
    const double rightPx = leftPx + input.ConsumeIntegralInRange<int>(0, 2000);
    const double edgeRightPx = rightPx + input.ConsumeIntegralInRange<int>(0, 100);
    const ScaleMap map(AxisRange{from, to}, leftPx, rightPx);
    const double pixelsPerCharacter = input.ConsumeIntegralInRange<int>(1, 12);
    const auto width = [&](QStringView text) { return pixelsPerCharacter * double(text.size()); };
    const std::size_t exactLimit = input.ConsumeBool() ? 100000 : input.ConsumeIntegralInRange<std::size_t>(1, 64);

    const DateTicks picked = pickDateTicks(series, map, leftPx, rightPx, DateTexts(), width, exactLimit, 0, edgeRightPx);
    // Where every visible point is looked at and no tick was left out for overlapping (all but the
    // coarsest step), a tick is the first point after the tick before whose period is later.
    std::size_t visible = 0;
    bool rises = false;
    bool falls = false;
    std::optional<DayNumber> previousDay;
    for (std::size_t i = 0; i < series.count(); ++i) {
        const long double pixel = map.toPixel(series.x(i));
        const bool inView = pixel >= leftPx - 0.5L && pixel <= rightPx + 0.5L;
        visible += inView;
        const std::optional<DayNumber> pointDay = series.day(i);
        if (!inView || !pointDay)
            continue;
        rises = rises || (previousDay && *pointDay > *previousDay);
        falls = falls || (previousDay && *pointDay < *previousDay);
        previousDay = pointDay;
    }
    // The days in view in order, oldest first or newest first; anything else is checked only for
    // the ticks' places and the labels' spacing.
    const bool forward = !falls;
    const bool backward = falls && !rises;
    const bool everyTick = visible <= exactLimit && !(picked.step == DateStepSize{DateStep::Year, 10000});

    long double lastRight = -INFINITY;
    for (std::size_t i = 0; i < picked.ticks.size(); ++i) {
        const DateTick& tick = picked.ticks[i];
        FUZZ_CHECK(tick.point < series.count());
        FUZZ_CHECK(!tick.text.isEmpty());
        const std::optional<DayNumber> tickDay = series.day(tick.point);
        FUZZ_CHECK(tickDay.has_value());
        const long double pixel = map.toPixel(series.x(tick.point));
        FUZZ_CHECK(pixel >= leftPx - 0.5L && pixel <= rightPx + 0.5L);
        if (i > 0) {
            const DateTick& before = picked.ticks[i - 1];
            FUZZ_CHECK(before.point < tick.point);
            const long long period = PeriodOf(*series.day(before.point), picked.step);
            const long long tickPeriod = PeriodOf(*tickDay, picked.step);
            if (forward)
                FUZZ_CHECK(period < tickPeriod);
            if (backward)
                FUZZ_CHECK(period > tickPeriod);
            for (std::size_t between = before.point + 1; everyTick && between < tick.point; ++between) {
                if (const std::optional<DayNumber> betweenDay = series.day(between)) {
                    if (forward)
                        FUZZ_CHECK(PeriodOf(*betweenDay, picked.step) <= period);
                    if (backward)
                        FUZZ_CHECK(PeriodOf(*betweenDay, picked.step) <= tickPeriod);
                }
            }
        }
        // Worked out in the same precision as the axis works it out.
        const double labelWidth = width(tick.text);
        const long double centre = bottomLabelLeft(std::round(double(pixel)), labelWidth, 0, edgeRightPx) + labelWidth / 2;
        const long double halfWidth = labelWidth * 1.2 / 2;
        FUZZ_CHECK(centre - halfWidth >= lastRight);
        lastRight = centre + halfWidth;
    }
    return 0;
}
