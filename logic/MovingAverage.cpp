#include "logic/MovingAverage.h"

#include "logic/Figures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Room for `size` items, grown by half at least: a followed file adds a day at a time, and room made
// to the item would copy every kept day at each of them.
template<typename T>
void reserveGrowing(std::vector<T>& items, std::size_t size)
{
    if (size > items.capacity())
        items.reserve(std::max(size, items.capacity() + items.capacity() / 2));
}

}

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
    m_sumOfDay.assign(spanDays, 0.0);
    m_lineCountBefore.assign(spanDays + 1, 0);
    m_linesByDayStart.assign(spanDays + 1, 0);
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (days[i] == NoDay)
            continue;
        if (m_lastLineDay != NoDay && days[i] < m_lastLineDay)
            m_daysInOrder = false;
        m_lastLineDay = days[i];
        const std::size_t index = static_cast<std::size_t>(days[i] - first);
        ++m_linesByDayStart[index + 1];
        if (!std::isnan(figures[i]))
            m_sumOfDay[index] = AddFigureQuickly(m_sumOfDay[index], figures[i]);
    }
    for (std::size_t index = 0; index < spanDays; ++index)
        m_lineCountBefore[index + 1] = m_linesByDayStart[index + 1];
    for (const DayNumber day : moreDaysWithoutFigure) {
        if (day != NoDay)
            ++m_lineCountBefore[static_cast<std::size_t>(day - first) + 1];
    }
    m_moreDaysCount = moreDaysWithoutFigure.size();
    for (std::size_t index = 0; index < spanDays; ++index) {
        m_lineCountBefore[index + 1] += m_lineCountBefore[index];
        m_linesByDayStart[index + 1] += m_linesByDayStart[index];
    }
    m_averageOfDay.assign(spanDays, 0.0);
    computeAverages(0);
}

void MovingAverage::computeAverages(std::size_t from)
{
    // The window's sums, with no subtraction: the days go in blocks of windowDays, and a window
    // that does not start a block is the rest of one block from its first day plus the start of
    // the next block up to its last day. So a window's sum is a few additions of its own days,
    // whatever lies before it. Worked from the block of `from` on, each day's value comes out of
    // the same additions as when all of them are worked. First every day gets its block's sum up
    // to it...
    const std::size_t window = static_cast<std::size_t>(m_windowDays);
    const std::size_t spanDays = m_sumOfDay.size();
    const std::size_t blockFrom = from / window * window;
    for (std::size_t index = blockFrom; index < spanDays; ++index)
        m_averageOfDay[index] = index % window == 0 ? m_sumOfDay[index] : m_averageOfDay[index - 1] + m_sumOfDay[index];
    // ...then each window that starts inside a block gets that block's rest from its first day: the
    // block before `from`'s ends its windows within `from`'s block.
    for (std::size_t blockStart = blockFrom >= window ? blockFrom - window : 0; blockStart < spanDays; blockStart += window) {
        const std::size_t blockEnd = std::min(blockStart + window, spanDays);
        double rest = 0;
        for (std::size_t start = blockEnd; start-- > blockStart + 1;) {
            rest += m_sumOfDay[start];
            const std::size_t end = start + window - 1;
            if (end < spanDays)
                m_averageOfDay[end] += rest;
        }
    }
    for (std::size_t index = blockFrom; index < spanDays; ++index) {
        const auto [first, last] = windowIndices(index);
        const std::uint64_t lines = m_lineCountBefore[last + 1] - m_lineCountBefore[first];
        m_averageOfDay[index] = lines == 0 ? std::numeric_limits<double>::quiet_NaN()
                                           : static_cast<double>(static_cast<long double>(m_averageOfDay[index])
                                                                 / static_cast<long double>(lines));
    }
}

bool MovingAverage::extend(std::span<const double> figures, std::span<const DayNumber> days,
                           std::span<const DayNumber> moreDaysWithoutFigure)
{
    if (figures.size() != days.size())
        throw std::invalid_argument("A moving average needs a day for every figure");
    if (days.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("Too many lines for a moving average");
    if (figures.size() < m_figureCount || moreDaysWithoutFigure.size() < m_moreDaysCount)
        throw std::invalid_argument("A moving average goes on only with the lines it holds");
    if (!hasDays())
        return false;
    const std::span<const DayNumber> newDays = days.subspan(m_figureCount);
    const std::span<const DayNumber> newMoreDays = moreDaysWithoutFigure.subspan(m_moreDaysCount);
    DayNumber earliest = std::numeric_limits<DayNumber>::max();
    DayNumber latest = std::numeric_limits<DayNumber>::min();
    std::size_t newDatedLines = 0;
    for (const std::span<const DayNumber> some : {newDays, newMoreDays}) {
        for (const DayNumber day : some) {
            if (day == NoDay)
                continue;
            earliest = std::min(earliest, day);
            latest = std::max(latest, day);
        }
    }
    for (const DayNumber day : newDays)
        newDatedLines += day != NoDay ? 1 : 0;
    if (earliest > latest) {
        m_figureCount = figures.size();
        m_moreDaysCount = moreDaysWithoutFigure.size();
        return true;
    }
    if (earliest < m_firstDay)
        return false;

    const std::size_t oldSpanDays = m_sumOfDay.size();
    const std::size_t spanDays = std::max(oldSpanDays, static_cast<std::size_t>(static_cast<std::int64_t>(latest) - m_firstDay) + 1);
    const std::size_t from = std::min(static_cast<std::size_t>(earliest - m_firstDay), oldSpanDays);
    // The lines in the order of their days go on at their end only where no new line comes before
    // the last day; otherwise they are put in order again when next needed.
    const std::lock_guard lock(m_linesByDayMutex);
    const bool linesByDayGoOn = m_linesByDayMade && earliest >= lastDay();

    // Room in every array first, so that a failed allocation leaves everything as it was.
    std::vector<std::uint64_t> figureLinesOfDay(spanDays - from, 0);
    std::vector<std::uint64_t> linesOfDay(spanDays - from, 0);
    std::vector<std::pair<DayNumber, std::uint32_t>> newLinesByDay;
    if (linesByDayGoOn) {
        newLinesByDay.reserve(newDatedLines);
        reserveGrowing(m_linesByDay, m_linesByDay.size() + newDatedLines);
    }
    reserveGrowing(m_sumOfDay, spanDays);
    reserveGrowing(m_averageOfDay, spanDays);
    reserveGrowing(m_lineCountBefore, spanDays + 1);
    reserveGrowing(m_linesByDayStart, spanDays + 1);

    m_sumOfDay.resize(spanDays, 0.0);
    m_averageOfDay.resize(spanDays, 0.0);
    m_lineCountBefore.resize(spanDays + 1, m_lineCountBefore.back());
    m_linesByDayStart.resize(spanDays + 1, m_linesByDayStart.back());
    for (std::size_t i = m_figureCount; i < days.size(); ++i) {
        if (days[i] == NoDay)
            continue;
        if (m_lastLineDay != NoDay && days[i] < m_lastLineDay)
            m_daysInOrder = false;
        m_lastLineDay = days[i];
        const std::size_t index = static_cast<std::size_t>(days[i] - m_firstDay);
        ++figureLinesOfDay[index - from];
        ++linesOfDay[index - from];
        if (!std::isnan(figures[i]))
            m_sumOfDay[index] = AddFigureQuickly(m_sumOfDay[index], figures[i]);
        if (linesByDayGoOn)
            newLinesByDay.emplace_back(days[i], static_cast<std::uint32_t>(i));
    }
    for (const DayNumber day : newMoreDays) {
        if (day != NoDay)
            ++linesOfDay[static_cast<std::size_t>(day - m_firstDay) - from];
    }
    std::uint64_t figureLinesBefore = 0;
    std::uint64_t linesBefore = 0;
    for (std::size_t index = from; index < spanDays; ++index) {
        figureLinesBefore += figureLinesOfDay[index - from];
        linesBefore += linesOfDay[index - from];
        m_linesByDayStart[index + 1] += static_cast<std::uint32_t>(figureLinesBefore);
        m_lineCountBefore[index + 1] += linesBefore;
    }
    if (linesByDayGoOn) {
        std::stable_sort(newLinesByDay.begin(), newLinesByDay.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [day, line] : newLinesByDay)
            m_linesByDay.push_back(line);
    } else {
        m_linesByDayMade = false;
        m_linesByDay = {};
    }
    m_figureCount = figures.size();
    m_moreDaysCount = moreDaysWithoutFigure.size();
    computeAverages(from);
    return true;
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
    const std::lock_guard lock(m_linesByDayMutex);
    if (m_linesByDayMade || !hasDays())
        return;
    std::vector<std::uint32_t> lines(m_linesByDayStart.back());
    std::vector<std::uint32_t> next(m_linesByDayStart.begin(), m_linesByDayStart.end() - 1);
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (days[i] != NoDay)
            lines[next[static_cast<std::size_t>(days[i] - m_firstDay)]++] = static_cast<std::uint32_t>(i);
    }
    m_linesByDay = std::move(lines);
    m_linesByDayMade = true;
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
