#include "chart/DateTicks.h"

#include "chart/ChartLayout.h"
#include "chart/DayText.h"
#include "chart/LineSeries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

constexpr double LabelWidthFactor = 1.2;  // As the bottom labels: a fifth more than the width.
// Looked back from the first visible point for a day to continue from.
constexpr std::size_t DaysLookedBack = 64;

constexpr std::array<DateStepSize, 17> Steps = {{
    {DateStep::Day, 1},
    {DateStep::Week, 1},
    {DateStep::Month, 1},
    {DateStep::Quarter, 1},
    {DateStep::Year, 1},
    {DateStep::Year, 2},
    {DateStep::Year, 5},
    {DateStep::Year, 10},
    {DateStep::Year, 20},
    {DateStep::Year, 50},
    {DateStep::Year, 100},
    {DateStep::Year, 200},
    {DateStep::Year, 500},
    {DateStep::Year, 1000},
    {DateStep::Year, 2000},
    {DateStep::Year, 5000},
    {DateStep::Year, 10000},
}};

long long FloorDivide(long long value, long long by)
{
    return value >= 0 ? value / by : -((-value + by - 1) / by);
}

// The boundary a day lies after, as a number that grows with the boundaries: its day, its week
// (from Monday), its month, quarter or run of years.
long long BoundaryOf(DayNumber day, DateStepSize step)
{
    if (step.unit == DateStep::Day)
        return day;
    // 1 January 1970 was a Thursday: three days after a Monday.
    if (step.unit == DateStep::Week)
        return FloorDivide(static_cast<long long>(day) + 3, 7);
    const CalendarDate date = CalendarDateOf(day);
    switch (step.unit) {
    case DateStep::Month:
        return date.year * 12LL + (date.month - 1);
    case DateStep::Quarter:
        return date.year * 4LL + (date.month - 1) / 3;
    default:
        return FloorDivide(date.year, step.years);
    }
}

// Whether the day is the first of its boundary: every day, a Monday, the first of a month, of a
// quarter, of a run of years.
bool StartsBoundary(DayNumber day, DateStepSize step)
{
    if (step.unit == DateStep::Day)
        return true;
    if (step.unit == DateStep::Week)
        return FloorDivide(static_cast<long long>(day) + 3, 7) * 7 - 3 == day;
    const CalendarDate date = CalendarDateOf(day);
    switch (step.unit) {
    case DateStep::Month:
        return date.day == 1;
    case DateStep::Quarter:
        return date.day == 1 && (date.month - 1) % 3 == 0;
    default:
        return date.day == 1 && date.month == 1 && date.year % step.years == 0;
    }
}

QString TickText(DayNumber day, DateStepSize step, bool withYear, const DateTexts& texts)
{
    const CalendarDate date = CalendarDateOf(day);
    switch (step.unit) {
    case DateStep::Day:
    case DateStep::Week:
        return texts.locale.toString(DateOfDay(day), withYear ? texts.dayMonthYear : texts.dayMonth);
    case DateStep::Month:
    case DateStep::Quarter: {
        const QString month = texts.monthNames.value(date.month - 1);
        return withYear ? month + u' ' + QString::number(date.year) : month;
    }
    case DateStep::Year:
        break;
    }
    return QString::number(date.year);
}

// The points looked at: every visible one, or the first of each pixel column.
std::vector<std::size_t> Candidates(const LineSeries& series, const ScaleMap& bottomMap, std::size_t first,
                                    std::size_t end, double leftPx, double rightPx, std::size_t exactLimit)
{
    std::vector<std::size_t> points;
    if (end - first <= exactLimit) {
        for (std::size_t i = first; i < end; ++i)
            points.push_back(i);
        return points;
    }
    std::size_t from = first;
    for (double column = std::floor(leftPx); column <= rightPx + 0.5 && from < end; column += 1) {
        const std::size_t at = series.firstPointAtOrBeyond(bottomMap, from, end, column - 0.5L);
        if (at >= end)
            break;
        if (points.empty() || points.back() != at)
            points.push_back(at);
        from = at;
    }
    return points;
}

// The visible points in the order their ticks are chosen: left to right, or where the days mostly
// run backwards (a file written newest first) right to left, so that such a file is labelled as the
// mirror image of the same days written oldest first: the same days, each at the mirrored point.
// Positions count from the first point so scanned; negative ones lie before the view.
struct ScanOrder {
    std::size_t first = 0;
    std::size_t end = 0;
    std::size_t count = 0;
    bool reversed = false;

    std::size_t point(std::ptrdiff_t position) const
    {
        return reversed ? end - 1 - static_cast<std::size_t>(position) : first + static_cast<std::size_t>(position);
    }
    std::size_t pointsBefore() const { return reversed ? count - end : first; }
};

// Whether the days of the points looked at fall more often than they rise, from left to right.
bool MostlyBackwards(const LineSeries& series, const std::vector<std::size_t>& candidates)
{
    std::size_t rises = 0;
    std::size_t falls = 0;
    std::optional<DayNumber> previous;
    for (const std::size_t candidate : candidates) {
        const std::optional<DayNumber> day = series.day(candidate);
        if (!day)
            continue;
        if (previous && *day > *previous)
            ++rises;
        else if (previous && *day < *previous)
            ++falls;
        previous = day;
    }
    return falls > rises;
}

// The candidates as positions in scan order: every visible point, or of each pixel column the point
// met first, which from the right is the column's last.
std::vector<std::ptrdiff_t> ScanPositions(const ScanOrder& order, const std::vector<std::size_t>& candidates, bool exact)
{
    std::vector<std::ptrdiff_t> positions;
    positions.reserve(candidates.size());
    if (!order.reversed) {
        for (const std::size_t candidate : candidates)
            positions.push_back(static_cast<std::ptrdiff_t>(candidate - order.first));
        return positions;
    }
    if (exact) {
        for (std::size_t i = 0; i < order.end - order.first; ++i)
            positions.push_back(static_cast<std::ptrdiff_t>(i));
        return positions;
    }
    // A column's last point is the one before the next column's first, and the last column's is the
    // last visible point.
    positions.push_back(0);
    for (std::size_t i = candidates.size(); i-- > 1;)
        positions.push_back(static_cast<std::ptrdiff_t>(order.end - candidates[i]));
    return positions;
}

// Where the days, in scan order, start again from a day before the whole run they follow (March to
// December, then January and February after them): the run after such a fall is a calendar of its
// own and gets ticks of its own. A fall back among days already passed is only days out of order,
// and they tick nothing until they pass the last tick.
std::vector<bool> WrapsAt(const LineSeries& series, const ScanOrder& order, const std::vector<std::ptrdiff_t>& positions)
{
    struct Run {
        std::size_t start = 0;
        DayNumber firstDay = 0;
        DayNumber lastDay = 0;
    };
    std::vector<Run> runs;
    std::optional<DayNumber> previous;
    for (std::size_t j = 0; j < positions.size(); ++j) {
        const std::optional<DayNumber> day = series.day(order.point(positions[j]));
        if (!day)
            continue;
        if (!previous || *day < *previous)
            runs.push_back({j, *day, *day});
        runs.back().lastDay = *day;
        previous = day;
    }
    std::vector<bool> wraps(positions.size(), false);
    for (std::size_t r = 1; r < runs.size(); ++r) {
        if (runs[r].lastDay < runs[r - 1].firstDay)
            wraps[runs[r].start] = true;
    }
    return wraps;
}

struct StepTicks {
    std::vector<std::size_t> points;
    std::vector<DayNumber> days;
};

StepTicks TicksOf(const LineSeries& series, const ScanOrder& order, const std::vector<std::ptrdiff_t>& positions,
                  const std::vector<bool>& wraps, bool exact, DateStepSize step, std::size_t limit)
{
    StepTicks ticks;
    std::optional<long long> last;
    const auto dayAt = [&](std::ptrdiff_t position) { return series.day(order.point(position)); };
    // The boundaries already passed before the view: a view that starts within a month does not
    // tick that month again.
    for (std::size_t back = 1; back <= DaysLookedBack && back <= order.pointsBefore(); ++back) {
        if (const std::optional<DayNumber> day = dayAt(-static_cast<std::ptrdiff_t>(back))) {
            last = BoundaryOf(*day, step);
            break;
        }
    }
    std::ptrdiff_t previous = 0;
    std::optional<DayNumber> previousDay;
    // Looks at the point at `position` in scan order: where its boundary comes after the last tick's,
    // a tick on the first point of that boundary, this one or one between it and the last looked at.
    // The first position in [from, to) whose day meets `holds`, where the days between run in order
    // (a position without a day does not): `to` where none does.
    const auto firstWhere = [&](std::ptrdiff_t from, std::ptrdiff_t to, const auto& holds) {
        while (from < to) {
            const std::ptrdiff_t middle = from + (to - from) / 2;
            const std::optional<DayNumber> there = dayAt(middle);
            if (there && holds(*there))
                to = middle;
            else
                from = middle + 1;
        }
        return from;
    };
    const auto look = [&](std::ptrdiff_t position, DayNumber day) {
        const long long boundary = BoundaryOf(day, step);
        // With nothing before it, a point is known to start its boundary only when its day does.
        if (!last && !StartsBoundary(day, step)) {
            last = boundary;
            return;
        }
        if (last && boundary <= *last)
            return;
        std::ptrdiff_t at = position;
        if (!exact && last && previous < position) {
            // The first point of the boundary lies between the last one looked at and this one:
            // found by its day, where the days between run in order.
            const std::ptrdiff_t lo = firstWhere(previous, position, [&](DayNumber there) { return BoundaryOf(there, step) > *last; });
            if (dayAt(lo) && BoundaryOf(*dayAt(lo), step) == boundary)
                at = lo;
        }
        ticks.points.push_back(order.point(at));
        ticks.days.push_back(*dayAt(at));
        last = boundary;
    };
    for (std::size_t j = 0; j < positions.size(); ++j) {
        const std::ptrdiff_t position = positions[j];
        const std::optional<DayNumber> day = dayAt(position);
        if (!day) {
            previous = position + 1;
            continue;
        }
        if (wraps[j]) {
            last.reset();
            std::ptrdiff_t start = position;
            if (!exact && previousDay && previous < position) {
                // Where the days fall lies between the last point looked at and this one.
                start = firstWhere(previous, position, [&](DayNumber there) { return there < *previousDay; });
            }
            if (start < position) {
                look(start, *dayAt(start));
                previous = start + 1;
            }
        }
        look(position, *day);
        if (ticks.points.size() > limit)
            return ticks;
        previous = position + 1;
        previousDay = day;
    }
    return ticks;
}

}  // namespace

QString WithoutYear(const QString& format)
{
    qsizetype start = format.indexOf(u'y');
    if (start < 0)
        return format;
    qsizetype end = start;
    while (end < format.size() && format[end] == u'y')
        ++end;
    // The separator after the year where it comes first, else the one before it.
    if (start == 0) {
        while (end < format.size() && !format[end].isLetter())
            ++end;
    } else {
        while (start > 0 && !format[start - 1].isLetter())
            --start;
    }
    QString shorter = format;
    shorter.remove(start, end - start);
    return shorter.trimmed();
}

DateTexts DateTextsOf(const QLocale& locale)
{
    DateTexts texts;
    texts.locale = locale;
    texts.dayMonthYear = locale.dateFormat(QLocale::ShortFormat);
    texts.dayMonth = WithoutYear(texts.dayMonthYear);
    texts.monthNames.clear();
    for (int month = 1; month <= 12; ++month)
        texts.monthNames << locale.standaloneMonthName(month, QLocale::ShortFormat);
    return texts;
}

DateTicks pickDateTicks(const LineSeries& series, const ScaleMap& bottomMap, double leftPx, double rightPx,
                        const DateTexts& texts, const std::function<double(QStringView)>& widthPx,
                        std::size_t exactLimit, double edgeLeftPx, double edgeRightPx)
{
    DateTicks result;
    if (!series.hasDays())
        return result;
    const std::size_t n = series.count();
    const std::size_t first = series.firstPointAtOrBeyond(bottomMap, 0, n, leftPx - 0.5L);
    const std::size_t end = series.firstPointAtOrBeyond(bottomMap, first, n, std::nextafter(rightPx + 0.5, INFINITY));
    const bool exact = end - first <= exactLimit;
    const std::vector<std::size_t> candidates = Candidates(series, bottomMap, first, end, leftPx, rightPx, exactLimit);
    const ScanOrder order{first, end, n, MostlyBackwards(series, candidates)};
    const std::vector<std::ptrdiff_t> positions = ScanPositions(order, candidates, exact);
    const std::vector<bool> wraps = WrapsAt(series, order, positions);
    // More ticks than a label of four pixels each could hold never fit.
    const std::size_t limit = static_cast<std::size_t>(std::max(1.0, (edgeRightPx - edgeLeftPx) / 4));

    for (std::size_t s = 0; s < Steps.size(); ++s) {
        const DateStepSize step = Steps[s];
        StepTicks ticks = TicksOf(series, order, positions, wraps, exact, step, limit);
        if (ticks.points.size() > limit)
            continue;
        if (order.reversed) {
            std::reverse(ticks.points.begin(), ticks.points.end());
            std::reverse(ticks.days.begin(), ticks.days.end());
        }
        std::vector<DateTick> labelled;
        long double lastRight = -INFINITY;
        bool overlaps = false;
        int previousYear = 0;
        for (std::size_t i = 0; i < ticks.points.size(); ++i) {
            const int year = CalendarDateOf(ticks.days[i]).year;
            // A label that goes back against the order of the days, after a wrap, writes its year
            // too: "Dec" then "Jan" would read as the next year.
            const bool wrapped =
                i > 0 && (order.reversed ? ticks.days[i] > ticks.days[i - 1] : ticks.days[i] < ticks.days[i - 1]);
            const bool withYear = i == 0 || year != previousYear || wrapped;
            previousYear = year;
            QString text = TickText(ticks.days[i], step, withYear, texts);
            const double width = widthPx(text);
            const double point = std::round(static_cast<double>(bottomMap.toPixel(series.x(ticks.points[i]))));
            const long double centre = bottomLabelLeft(point, width, edgeLeftPx, edgeRightPx) + width / 2;
            const long double halfWidth = width * LabelWidthFactor / 2;
            const bool last = s + 1 == Steps.size();
            if (centre - halfWidth < lastRight) {
                overlaps = true;
                if (!last)
                    break;
                continue;  // The coarsest step leaves out what still overlaps.
            }
            lastRight = centre + halfWidth;
            labelled.push_back({ticks.points[i], std::move(text)});
        }
        if (!overlaps || s + 1 == Steps.size()) {
            result.step = step;
            result.ticks = std::move(labelled);
            return result;
        }
    }
    return result;
}
