#pragma once

#include "logic/DayOfLine.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// The moving average of lines by a calendar window: at a day D, the average of the lines whose day
// lies in the `windowDays` calendar days ending on D (a missing day does not stretch the window),
// by the summary's rule: their figures added in the lines' order with AddFigure(), over the number
// of those lines, the lines without a figure among them, the quotient formed in extended
// precision. Plain C++.
//
// Made once for a set of lines, it keeps two things. For drawing, the average of every day of the
// lines' span, by sums of whole days combined without any subtraction, so a huge figure far away
// never spoils a window: a window's sum lies within (its lines + windowDays) * 2^-53 of its sum of
// magnitudes from the exact sum, far below a pixel. For the text
// shown, exactAverage() adds the window's figures one by one in the lines' order, as the summary
// does: no faster form gives the same digits in general, since the order of the additions decides
// the last bits of a sum and, over a year of lines, the fifteenth digit too. The lines are kept in
// the order of their days, so that adding one window costs only the lines of the window. Not
// copied or moved (it holds a once_flag): kept behind a pointer.
class MovingAverage {
public:
    // The windows the chart offers.
    static constexpr int WindowChoices[] = {7, 30, 365};

    // `figures` (NaN: the line has no figure) and `days` (NoDay: the line has none) are the lines
    // in their order, both of one length; `moreDaysWithoutFigure` are the days of further lines that
    // have no figure, counted in their windows as the others. Days are those DayOfLine() gives (the
    // years 1000 to 9999). Throws std::invalid_argument when `windowDays` is below 1 or the two
    // spans differ in length, std::length_error for 2^32 lines or more, std::bad_alloc.
    MovingAverage(std::span<const double> figures, std::span<const DayNumber> days, int windowDays,
                  std::span<const DayNumber> moreDaysWithoutFigure = {});

    // Takes in the lines added since it was made or last extended, as if it were made afresh over
    // all of them, to the last bit: `figures` and `days` are all the lines, the first ones those
    // it holds, unchanged; `moreDaysWithoutFigure` all the days of lines without a figure, the
    // first ones those it holds. Only the windows at or after the earliest new day are worked
    // again. False, changing nothing, where a new day lies before firstDay() or no line had a day
    // (make it afresh then). Not while another thread reads it. Throws std::invalid_argument and
    // std::length_error as the constructor does, and std::bad_alloc, leaving it as it was.
    bool extend(std::span<const double> figures, std::span<const DayNumber> days,
                std::span<const DayNumber> moreDaysWithoutFigure = {});
    // How many lines of `figures`, and of `moreDaysWithoutFigure`, it holds.
    std::size_t figureCount() const { return m_figureCount; }
    std::size_t moreDaysCount() const { return m_moreDaysCount; }
    // Whether the days of its lines of `figures` that have one never go back, from line to line.
    bool daysInOrder() const { return m_daysInOrder; }

    int windowDays() const { return m_windowDays; }
    // Whether some line has a day; without one there is no average anywhere.
    bool hasDays() const { return !m_lineCountBefore.empty(); }
    DayNumber firstDay() const { return m_firstDay; }
    DayNumber lastDay() const { return m_firstDay + static_cast<DayNumber>(m_averageOfDay.size()) - 1; }

    // The average for drawing at the window ending on `day`; NaN for NoDay, a day outside
    // firstDay()..lastDay() or a window without lines (neither happens at a line's own day).
    double drawnAverage(DayNumber day) const;
    // How many lines the window ending on `day` holds, those without a figure among them.
    std::size_t linesInWindow(DayNumber day) const;
    // The window's total by the summary's rule: the figures of the window's lines added with
    // AddFigure() in the lines' order. `figures` and `days` are those given to the constructor, still
    // the same. 0 for a window without lines. The first call puts the lines in the order of their
    // days, once, so that a moving average drawn and never read costs nothing of it. Throws
    // std::invalid_argument when the spans' lengths are not the lines', std::bad_alloc.
    double exactTotal(DayNumber day, std::span<const double> figures, std::span<const DayNumber> days) const;
    // The average by the summary's rule: exactTotal() over linesInWindow(), in extended precision.
    // Nothing where the window holds no line.
    std::optional<long double> exactAverage(DayNumber day, std::span<const double> figures,
                                            std::span<const DayNumber> days) const;

private:
    // The index of a day within the span, or nothing outside it.
    std::optional<std::size_t> dayIndex(DayNumber day) const;
    // The window's days within the span, as indices: [first, last].
    std::pair<std::size_t, std::size_t> windowIndices(std::size_t dayIndex) const;
    void putLinesInOrderOfDays(std::span<const DayNumber> days) const;
    // The drawn averages of the days from index `from` to the span's end, from the days' sums and
    // line counts.
    void computeAverages(std::size_t from);

    int m_windowDays = 1;
    std::size_t m_figureCount = 0;
    std::size_t m_moreDaysCount = 0;
    bool m_daysInOrder = true;
    // The day of the last line of `figures` that has one; NoDay while none has.
    DayNumber m_lastLineDay = NoDay;
    DayNumber m_firstDay = 0;
    // Per day of the span firstDay()..lastDay(): its figures' sum in the lines' order, and the
    // average of the window ending on it.
    std::vector<double> m_sumOfDay;
    std::vector<double> m_averageOfDay;
    // Per day of the span and one more: how many lines (all of them) have an earlier day.
    std::vector<std::uint64_t> m_lineCountBefore;
    // Per day of the span and one more, where its lines start in m_linesByDay: the lines of
    // `figures` that have a day, in the order of their days and within a day in their own order,
    // put so on the first call of exactTotal() after it was made or extended with a day before
    // the last.
    std::vector<std::uint32_t> m_linesByDayStart;
    mutable std::mutex m_linesByDayMutex;
    mutable bool m_linesByDayMade = false;
    mutable std::vector<std::uint32_t> m_linesByDay;
};
