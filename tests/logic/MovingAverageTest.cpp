#include "logic/MovingAverage.h"

#include "logic/Figures.h"
#include "logic/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double NoFigure = std::numeric_limits<double>::quiet_NaN();

DayNumber Day(int year, int month, int day)
{
    return *DayNumberOf({year, month, day});
}

// The average of the window ending on `day` straight from its meaning: every line looked at, in
// the lines' order, its figure added when its day lies in the window.
std::optional<long double> DirectAverage(const std::vector<double>& figures, const std::vector<DayNumber>& days,
                                         const std::vector<DayNumber>& moreDaysWithoutFigure, int windowDays,
                                         DayNumber day)
{
    const auto inWindow = [&](DayNumber lineDay) { return lineDay != NoDay && lineDay <= day && lineDay > day - windowDays; };
    double total = 0;
    std::size_t lines = 0;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        if (!inWindow(days[i]))
            continue;
        ++lines;
        if (!std::isnan(figures[i]))
            total = AddFigure(total, figures[i]);
    }
    for (const DayNumber more : moreDaysWithoutFigure)
        lines += inWindow(more) ? 1 : 0;
    if (lines == 0)
        return std::nullopt;
    return static_cast<long double>(total) / static_cast<long double>(lines);
}

// Holds every line's average to the direct computation's: the text shown the same (the same bits,
// in fact, as the additions are the same), the drawn value as near as the drawing promises.
void ExpectEveryLineAsDirect(const std::vector<double>& figures, const std::vector<DayNumber>& days,
                             const std::vector<DayNumber>& moreDaysWithoutFigure, int windowDays)
{
    const MovingAverage average(figures, days, windowDays, moreDaysWithoutFigure);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        const std::optional<long double> direct = DirectAverage(figures, days, moreDaysWithoutFigure, windowDays, days[i]);
        const std::optional<long double> exact = average.exactAverage(days[i], figures, days);
        ASSERT_EQ(exact.has_value(), direct.has_value());
        if (!direct) {
            EXPECT_TRUE(std::isnan(average.drawnAverage(days[i])));
            continue;
        }
        EXPECT_EQ(FormatGeneral(*exact, ','), FormatGeneral(*direct, ','));
        EXPECT_EQ(*exact, *direct);
        // The drawn value is near the exact average: within the rounding of the window's additions.
        double magnitudes = 0;
        std::size_t lines = 0;
        for (std::size_t j = 0; j < figures.size(); ++j) {
            if (days[j] != NoDay && days[j] <= days[i] && days[j] > days[i] - windowDays) {
                ++lines;
                magnitudes += std::isnan(figures[j]) ? 0 : std::fabs(figures[j]);
            }
        }
        const double tolerance = static_cast<double>(lines + static_cast<std::size_t>(windowDays) + 2) * 0x1p-52 * magnitudes
                                 / static_cast<double>(average.linesInWindow(days[i]));
        EXPECT_NEAR(average.drawnAverage(days[i]), static_cast<double>(*direct), tolerance);
    }
}

struct Line {
    DayNumber day;
    double figure;
};

// Each row's lines in file order, the days of further lines without a figure, and every line's
// average as the summary's general format writes it ("" for no average), worked by hand.
TEST(MovingAverage, EachLineAveragesTheLinesOfItsCalendarWindow)
{
    const DayNumber d0 = Day(2026, 3, 1);
    struct Case {
        const char* name;
        int windowDays;
        std::vector<Line> lines;
        std::vector<DayNumber> moreDaysWithoutFigure;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"one_line_a_day", 7, {{d0, 10}, {d0 + 1, 20}, {d0 + 2, 33.33}}, {}, {"10", "15", "21,11"}},
        {"a_gap_does_not_stretch_the_window", 7, {{d0, 10}, {d0 + 1, 20}, {d0 + 9, 30}}, {}, {"10", "15", "30"}},
        {"the_window_is_its_last_seven_days", 7, {{d0, 10}, {d0 + 6, 20}, {d0 + 7, 30}}, {}, {"10", "15", "25"}},
        {"thirty_days_end_on_the_day", 30,
         {{Day(2026, 1, 1), 10}, {Day(2026, 1, 30), 20}, {Day(2026, 1, 31), 60}}, {}, {"10", "15", "40"}},
        {"a_year_of_365_days_leaves_out_the_same_day_a_year_before", 365,
         {{Day(2025, 3, 1), 100}, {Day(2026, 2, 28), 20}, {Day(2026, 3, 1), 40}}, {}, {"100", "60", "30"}},
        {"a_repeated_day_counts_each_line", 7, {{d0, 10}, {d0, 20}, {d0 + 1, 30}}, {}, {"15", "15", "20"}},
        {"days_out_of_order", 3, {{d0 + 5, 50}, {d0, 10}, {d0 + 3, 30}}, {}, {"40", "10", "30"}},
        {"days_out_of_order_in_a_wide_window", 7, {{d0 + 5, 50}, {d0, 10}, {d0 + 3, 30}}, {}, {"30", "10", "20"}},
        {"a_line_without_a_day_has_no_average_and_counts_nowhere", 7,
         {{d0, 10}, {NoDay, 1000}, {d0 + 1, 20}}, {}, {"10", "", "15"}},
        {"a_line_without_a_figure_counts_among_the_lines", 7,
         {{d0, 10}, {d0, NoFigure}, {d0 + 1, 20}}, {}, {"5", "5", "10"}},
        {"lines_without_a_figure_kept_apart_count_too", 7, {{d0, 10}, {d0 + 1, 20}}, {d0 + 1, d0 + 30, NoDay},
         {"10", "10"}},
        {"a_window_of_lines_without_figures_averages_zero", 7, {{d0, NoFigure}, {d0 + 1, NoFigure}}, {}, {"0", "0"}},
        {"negative_figures", 7, {{d0, -10}, {d0 + 1, 4}}, {}, {"-10", "-3"}},
        // Added in the lines' order, 10^16 and its opposite cancel before the ones arrive: 3 / 5.
        // In the days' order the ones come first, and 10^16 + 3 rounds to 10^16 + 4: 4 / 5.
        {"figures_add_in_the_lines_order_not_the_days", 7,
         {{d0 + 3, 1e16}, {d0 + 4, -1e16}, {d0, 1}, {d0 + 1, 1}, {d0 + 2, 1}}, {},
         {"2,5E15", "0,6", "1", "1", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> figures;
        std::vector<DayNumber> days;
        for (const Line& line : c.lines) {
            figures.push_back(line.figure);
            days.push_back(line.day);
        }
        const MovingAverage average(figures, days, c.windowDays, c.moreDaysWithoutFigure);
        ASSERT_EQ(c.expected.size(), figures.size());
        for (std::size_t i = 0; i < figures.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i));
            const std::optional<long double> exact = average.exactAverage(days[i], figures, days);
            EXPECT_EQ(exact ? FormatGeneral(*exact, ',') : std::string(), c.expected[i]);
        }
        ExpectEveryLineAsDirect(figures, days, c.moreDaysWithoutFigure, c.windowDays);
    }
}

// Many lines of cents over two and a half years, in no order, with repeated days, lines without a
// day or a figure and a few huge figures: each window as the direct computation, for each window
// the chart offers.
TEST(MovingAverage, GeneratedLinesAverageAsTheDirectComputation)
{
    std::mt19937_64 random(36);
    std::vector<double> figures;
    std::vector<DayNumber> days;
    const DayNumber first = Day(2024, 1, 1);
    for (int i = 0; i < 2500; ++i) {
        const std::uint64_t kind = random() % 100;
        days.push_back(kind < 4 ? NoDay : first + static_cast<DayNumber>(random() % 900));
        if (kind >= 4 && kind < 9)
            figures.push_back(NoFigure);
        else if (kind == 9)
            figures.push_back(static_cast<double>(random() % 1000) * 1e13 + 0.01);
        else
            figures.push_back(static_cast<double>(random() % 500000) / 100 - 500);
    }
    std::vector<DayNumber> moreDaysWithoutFigure;
    for (int i = 0; i < 60; ++i)
        moreDaysWithoutFigure.push_back(i % 10 == 0 ? NoDay : first + static_cast<DayNumber>(random() % 900));
    for (const int windowDays : MovingAverage::WindowChoices) {
        SCOPED_TRACE(windowDays);
        ExpectEveryLineAsDirect(figures, days, moreDaysWithoutFigure, windowDays);
    }
}

TEST(MovingAverage, WithoutDaysThereIsNoAverage)
{
    const std::vector<double> figures{1, 2};
    const std::vector<DayNumber> days{NoDay, NoDay};
    const MovingAverage average(figures, days, 7, std::vector<DayNumber>{NoDay});
    EXPECT_FALSE(average.hasDays());
    EXPECT_FALSE(average.exactAverage(NoDay, figures, days));
    EXPECT_FALSE(average.exactAverage(Day(2026, 3, 1), figures, days));
    EXPECT_TRUE(std::isnan(average.drawnAverage(Day(2026, 3, 1))));
    EXPECT_EQ(average.linesInWindow(Day(2026, 3, 1)), 0u);
}

TEST(MovingAverage, RefusesWhatItCannotAverage)
{
    const std::vector<double> figures{1, 2};
    const std::vector<DayNumber> oneDay{Day(2026, 3, 1)};
    const std::vector<DayNumber> twoDays{Day(2026, 3, 1), Day(2026, 3, 2)};
    EXPECT_THROW(MovingAverage(figures, twoDays, 0), std::invalid_argument);
    EXPECT_THROW(MovingAverage(figures, oneDay, 7), std::invalid_argument);
    const MovingAverage average(figures, twoDays, 7);
    EXPECT_THROW(average.exactTotal(twoDays[0], std::vector<double>{1}, oneDay), std::invalid_argument);
    EXPECT_THROW(average.exactTotal(twoDays[0], figures, oneDay), std::invalid_argument);
}


// Holds a moving average that took lines in as they came to one made afresh over all of them: the
// same drawn value (to the bit), lines and shown text at every day of the span and a day around it.
void ExpectAsMadeAfresh(const MovingAverage& extended, const std::vector<double>& figures,
                        const std::vector<DayNumber>& days, const std::vector<DayNumber>& moreDaysWithoutFigure)
{
    const MovingAverage fresh(figures, days, extended.windowDays(), moreDaysWithoutFigure);
    ASSERT_EQ(extended.firstDay(), fresh.firstDay());
    ASSERT_EQ(extended.lastDay(), fresh.lastDay());
    EXPECT_EQ(extended.daysInOrder(), fresh.daysInOrder());
    for (DayNumber day = fresh.firstDay() - 1; day <= fresh.lastDay() + 1; ++day) {
        SCOPED_TRACE("day " + std::to_string(day - fresh.firstDay()));
        const double drawn = extended.drawnAverage(day);
        const double freshDrawn = fresh.drawnAverage(day);
        EXPECT_TRUE(std::isnan(drawn) ? std::isnan(freshDrawn) : drawn == freshDrawn) << drawn << " " << freshDrawn;
        EXPECT_EQ(extended.linesInWindow(day), fresh.linesInWindow(day));
        const std::optional<long double> exact = extended.exactAverage(day, figures, days);
        const std::optional<long double> freshExact = fresh.exactAverage(day, figures, days);
        ASSERT_EQ(exact.has_value(), freshExact.has_value());
        if (exact) {
            EXPECT_EQ(FormatGeneral(*exact, ','), FormatGeneral(*freshExact, ','));
        }
    }
}

// Lines taken in batch after batch, as a followed file's arrive: after each batch the average is the
// one made afresh over all the lines so far, whether its shown texts were read before (the lines in
// the order of their days are kept and go on) or not.
TEST(MovingAverage, ExtendedAsMadeAfresh)
{
    const DayNumber d0 = Day(2026, 3, 1);
    struct Batch {
        std::vector<Line> lines;
        std::vector<DayNumber> moreDaysWithoutFigure;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::vector<Batch> batches;
    };
    const Case cases[] = {
        {"a_new_day_after_the_last", {{d0, 10}, {d0 + 1, 20}}, {{{{d0 + 2, 30}}, {}}, {{{d0 + 3, 45.5}}, {}}}},
        {"more_lines_of_the_last_day", {{d0, 10}, {d0 + 1, 20}}, {{{{d0 + 1, 30}, {d0 + 1, NoFigure}}, {}}}},
        {"a_day_past_a_gap_longer_than_the_window", {{d0, 10}}, {{{{d0 + 400, 30}}, {}}, {{{d0 + 401, 1}}, {}}}},
        {"a_day_inside_the_span", {{d0, 10}, {d0 + 5, 20}, {d0 + 40, 5}}, {{{{d0 + 3, 30}}, {}}, {{{d0 + 41, 7}}, {}}}},
        {"the_first_day_again", {{d0, 10}, {d0 + 5, 20}}, {{{{d0, 1}}, {}}}},
        {"lines_without_a_day", {{d0, 10}}, {{{{NoDay, 99}, {d0 + 1, 20}, {NoDay, 1}}, {}}}},
        {"lines_without_a_figure_kept_apart", {{d0, 10}},
         {{{{d0 + 1, 20}}, {d0 + 1, NoDay, d0 + 9}}, {{}, {d0 + 2}}, {{{d0 + 3, 1}}, {d0 + 3}}}},
        {"no_line_at_all", {{d0, 10}, {d0 + 1, 20}}, {{{}, {}}}},
        {"huge_figures_in_the_lines_order", {{d0, 1e16}, {d0 + 1, 1}},
         {{{{d0 + 1, -1e16}, {d0 + 1, 1}}, {}}, {{{d0 + 2, 1}, {d0 + 2, 1e16}}, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int windowDays : MovingAverage::WindowChoices) {
            for (const bool readBefore : {false, true}) {
                SCOPED_TRACE(std::to_string(windowDays) + (readBefore ? " read before" : " not read"));
                std::vector<double> figures;
                std::vector<DayNumber> days;
                std::vector<DayNumber> moreDays;
                for (const Line& line : c.lines) {
                    figures.push_back(line.figure);
                    days.push_back(line.day);
                }
                MovingAverage average(figures, days, windowDays, moreDays);
                for (const Batch& batch : c.batches) {
                    if (readBefore)
                        average.exactAverage(days.back(), figures, days);
                    for (const Line& line : batch.lines) {
                        figures.push_back(line.figure);
                        days.push_back(line.day);
                    }
                    moreDays.insert(moreDays.end(), batch.moreDaysWithoutFigure.begin(), batch.moreDaysWithoutFigure.end());
                    ASSERT_TRUE(average.extend(figures, days, moreDays));
                    EXPECT_EQ(average.figureCount(), figures.size());
                    ExpectAsMadeAfresh(average, figures, days, moreDays);
                }
            }
        }
    }
}

// A new day before the first one kept would move every window's index: it is refused, and the
// average stays as it was, to be made afresh by its owner.
TEST(MovingAverage, AnEarlierDayIsNotTakenIn)
{
    const DayNumber d0 = Day(2026, 3, 1);
    std::vector<double> figures{10, 20};
    std::vector<DayNumber> days{d0, d0 + 1};
    MovingAverage average(figures, days, 7);
    const std::vector<double> before(figures);
    const std::vector<DayNumber> daysBefore(days);
    for (const bool withFigure : {true, false}) {
        SCOPED_TRACE(withFigure);
        std::vector<double> moreFigures = figures;
        std::vector<DayNumber> moreDays = days;
        std::vector<DayNumber> withoutFigure;
        if (withFigure) {
            moreFigures.push_back(5);
            moreDays.push_back(d0 - 1);
        } else {
            withoutFigure.push_back(d0 - 1);
        }
        EXPECT_FALSE(average.extend(moreFigures, moreDays, withoutFigure));
        EXPECT_EQ(average.figureCount(), 2u);
        ExpectAsMadeAfresh(average, before, daysBefore, {});
    }
    // Fewer lines than it holds are not its lines gone on.
    EXPECT_THROW(average.extend(std::vector<double>{1}, std::vector<DayNumber>{d0}), std::invalid_argument);
    // Without a day in the lines it holds there is no span to go on from.
    MovingAverage withoutDays(std::vector<double>{1}, std::vector<DayNumber>{NoDay}, 7);
    EXPECT_FALSE(withoutDays.extend(std::vector<double>{1, 2}, std::vector<DayNumber>{NoDay, d0}));
}

// Generated lines of cents taken in batches of every size, the days mostly going on, now and then
// one inside the span: after each batch, as made afresh.
TEST(MovingAverage, GeneratedBatchesExtendedAsMadeAfresh)
{
    std::mt19937_64 random(3636);
    const DayNumber first = Day(2024, 1, 1);
    for (const int windowDays : MovingAverage::WindowChoices) {
        SCOPED_TRACE(windowDays);
        std::vector<double> figures{12.5};
        std::vector<DayNumber> days{first};
        std::vector<DayNumber> moreDays;
        MovingAverage average(figures, days, windowDays, moreDays);
        DayNumber last = first;
        for (int batch = 0; batch < 40; ++batch) {
            if (batch % 3 == 0)
                average.exactAverage(last, figures, days);
            const std::uint64_t lines = random() % 30;
            for (std::uint64_t i = 0; i < lines; ++i) {
                const std::uint64_t kind = random() % 100;
                last += static_cast<DayNumber>(random() % 3);
                days.push_back(kind < 3 ? NoDay : kind < 8 ? first + static_cast<DayNumber>(random() % (last - first + 1)) : last);
                figures.push_back(kind < 12 && kind >= 8 ? NoFigure : static_cast<double>(random() % 500000) / 100 - 500);
                if (kind == 50)
                    moreDays.push_back(last);
            }
            ASSERT_TRUE(average.extend(figures, days, moreDays));
            ExpectAsMadeAfresh(average, figures, days, moreDays);
        }
    }
}

}  // namespace
