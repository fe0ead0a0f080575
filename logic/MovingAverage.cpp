#include "logic/MovingAverage.h"

#include "logic/Figures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

MovingAverage::MovingAverage(std::span<const double> figures, std::span<const DayNumber> days, int windowDays,
                             std::span<const DayNumber> moreDaysWithoutFigure)
    : m_windowDays(windowDays)
    , m_figureCount(figures.size())
{
    if (windowDays < 1)
        throw std::invalid_argument("A moving average needs a window of at least one day");
    if (figures.size() != days.size())
        throw std::invalid_argument("A moving average needs a day for every figure");
    if (days.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("Too many lines for a moving average");

    DayNumber first = std::numeric_limits<DayNumber>::max();
    DayNumber last = std::numeric_limits<DayNumber>::min();
    const auto look = [&](DayNumber day) {
        if (day == NoDay)
            return;
        first = std::min(first, day);
        last = std::max(last, day);
    };
    for (const DayNumber day : days)
        look(day);
    for (const DayNumber day : moreDaysWithoutFigure)
        look(day);
    if (first > last)
        return;
    m_firstDay = first;
    const std::size_t spanDays = static_cast<std::size_t>(static_cast<std::int64_t>(last) - first) + 1;

    // Each day's sum of figures in the lines' order and its number of lines, the lines of
    // `figures` first; then their starts, where the lines go once they are put in the order of
    // their days.
    std::vector<double> sumOfDay(spanDays, 0.0);
    m_lineCountBefore.assign(spanDays + 1, 0);
    m_linesByDayStart.assign(spanDays + 1, 0);
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (days[i] == NoDay)
            continue;
        const std::size_t index = static_cast<std::size_t>(days[i] - first);
        ++m_linesByDayStart[index + 1];
        if (!std::isnan(figures[i]))
            sumOfDay[index] = AddFigureQuickly(sumOfDay[index], figures[i]);
    }
    for (std::size_t index = 0; index < spanDays; ++index)
        m_lineCountBefore[index + 1] = m_linesByDayStart[index + 1];
    for (const DayNumber day : moreDaysWithoutFigure) {
        if (day != NoDay)
            ++m_lineCountBefore[static_cast<std::size_t>(day - first) + 1];
    }
    for (std::size_t index = 0; index < spanDays; ++index) {
        m_lineCountBefore[index + 1] += m_lineCountBefore[index];
        m_linesByDayStart[index + 1] += m_linesByDayStart[index];
    }

    // The window's sums, with no subtraction: the days go in blocks of windowDays, and a window
    // that does not start a block is the rest of one block from its first day plus the start of
    // the next block up to its last day. So a window's sum is a few additions of its own days,
    // whatever lies before it. First every day gets its block's sum up to it...
    const std::size_t window = static_cast<std::size_t>(windowDays);
    m_averageOfDay.assign(spanDays, 0.0);
    for (std::size_t index = 0; index < spanDays; ++index)
        m_averageOfDay[index] = index % window == 0 ? sumOfDay[index] : m_averageOfDay[index - 1] + sumOfDay[index];
    // ...then each window that starts inside a block gets that block's rest from its first day.
    for (std::size_t blockStart = 0; blockStart < spanDays; blockStart += window) {
        const std::size_t blockEnd = std::min(blockStart + window, spanDays);
        double rest = 0;
        for (std::size_t start = blockEnd; start-- > blockStart + 1;) {
            rest += sumOfDay[start];
            const std::size_t end = start + window - 1;
            if (end < spanDays)
                m_averageOfDay[end] += rest;
        }
    }
    for (std::size_t index = 0; index < spanDays; ++index) {
        const auto [from, to] = windowIndices(index);
        const std::uint64_t lines = m_lineCountBefore[to + 1] - m_lineCountBefore[from];
        m_averageOfDay[index] = lines == 0 ? std::numeric_limits<double>::quiet_NaN()
                                           : static_cast<double>(static_cast<long double>(m_averageOfDay[index])
                                                                 / static_cast<long double>(lines));
    }
}

std::optional<std::size_t> MovingAverage::dayIndex(DayNumber day) const
{
    if (!hasDays() || day == NoDay || day < m_firstDay || day > lastDay())
        return std::nullopt;
    return static_cast<std::size_t>(day - m_firstDay);
}

std::pair<std::size_t, std::size_t> MovingAverage::windowIndices(std::size_t dayIndex) const
{
    const std::size_t window = static_cast<std::size_t>(m_windowDays);
    return {dayIndex + 1 >= window ? dayIndex + 1 - window : 0, dayIndex};
}

double MovingAverage::drawnAverage(DayNumber day) const
{
    const std::optional<std::size_t> index = dayIndex(day);
    return index ? m_averageOfDay[*index] : std::numeric_limits<double>::quiet_NaN();
}

std::size_t MovingAverage::linesInWindow(DayNumber day) const
{
    const std::optional<std::size_t> index = dayIndex(day);
    if (!index)
        return 0;
    const auto [from, to] = windowIndices(*index);
    return static_cast<std::size_t>(m_lineCountBefore[to + 1] - m_lineCountBefore[from]);
}

void MovingAverage::putLinesInOrderOfDays(std::span<const DayNumber> days) const
{
    std::call_once(m_linesByDayMade, [&] {
        if (!hasDays())
            return;
        std::vector<std::uint32_t> lines(m_linesByDayStart.back());
        std::vector<std::uint32_t> next(m_linesByDayStart.begin(), m_linesByDayStart.end() - 1);
        for (std::size_t i = 0; i < days.size(); ++i) {
            if (days[i] != NoDay)
                lines[next[static_cast<std::size_t>(days[i] - m_firstDay)]++] = static_cast<std::uint32_t>(i);
        }
        m_linesByDay = std::move(lines);
    });
}

double MovingAverage::exactTotal(DayNumber day, std::span<const double> figures, std::span<const DayNumber> days) const
{
    if (figures.size() != m_figureCount || days.size() != m_figureCount)
        throw std::invalid_argument("A moving average's figures and days are those of the lines it was made of");
    const std::optional<std::size_t> index = dayIndex(day);
    if (!index)
        return 0;
    putLinesInOrderOfDays(days);
    const auto [from, to] = windowIndices(*index);
    const std::span<const std::uint32_t> lines(m_linesByDay.data() + m_linesByDayStart[from],
                                               m_linesByDayStart[to + 1] - m_linesByDayStart[from]);
    // The lines of one day are in their order already; where the days themselves run in order, as
    // in most files, so are the window's, and no copy is needed.
    std::vector<std::uint32_t> ordered;
    std::span<const std::uint32_t> inOrder = lines;
    if (!std::is_sorted(lines.begin(), lines.end())) {
        ordered.assign(lines.begin(), lines.end());
        std::sort(ordered.begin(), ordered.end());
        inOrder = ordered;
    }
    double total = 0;
    for (const std::uint32_t line : inOrder) {
        const double figure = figures[line];
        if (!std::isnan(figure))
            total = AddFigureQuickly(total, figure);
    }
    return total;
}

std::optional<long double> MovingAverage::exactAverage(DayNumber day, std::span<const double> figures,
                                                       std::span<const DayNumber> days) const
{
    const std::size_t lines = linesInWindow(day);
    const double total = exactTotal(day, figures, days);
    if (lines == 0)
        return std::nullopt;
    return static_cast<long double>(total) / static_cast<long double>(lines);
}
