/*
 * Tests reading a figure from text with a regional decimal separator (ReadFigure), adding figures
 * to a running total (AddFigure, AddFigures) and totals that restart at load starts
 * (RunningTotals). The reading tests hold ReadFigure to two roundings: the digits are divided by a
 * power of ten in long double, then the result is cast to double. AddOneByOne repeats AddFigure
 * once per figure and is the reference that AddFigures must match bit for bit, with and without a
 * goal. The random cases use fixed seeds, so every run checks the same inputs.
 */
#include "logic/Figures.h"
#include "logic/NumberFormat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// One row of the reading table: a name for the trace, the text, the character taken as the decimal
// point, and the expected figure, left empty where the text must be refused.
struct FigureCase {
    const char* name;
    const char* text;
    char separator;
    std::optional<double> expected;
};

TEST(ReadFigure, ReadsTheRegionalNotation)
{
    // An empty optional is named once so that the refusals in the table read as none.
    const std::optional<double> none;
    // Accepted rows include spaces around the figure (but not a tab), a lone separator read as
    // zero, an exponent with no digits after E, and underflow to zero. Refused rows include the
    // other separator, grouping by a space, a second separator, trailing letters and an exponent
    // past the double range.
    const FigureCase cases[] = {
        {"whole", "125", ',', 125},
        {"comma_fraction", "3,75", ',', 3.75},
        {"full_stop_where_comma_is_separator", "3.75", ',', none},
        {"full_stop_separator", "3.75", '.', 3.75},
        {"comma_where_full_stop_is_separator", "3,75", '.', none},
        {"separator_then_digit", ",5", ',', 0.5},
        {"digit_then_separator", "5,", ',', 5},
        {"lone_separator", ",", ',', 0},
        {"leading_zeros_in_fraction", "0,05", ',', 0.05},
        {"signs", "-12,5", ',', -12.5},
        {"plus_sign", "+7", ',', 7},
        {"leading_and_trailing_spaces", "  42  ", ',', 42},
        {"tab_is_no_space", "\t42", ',', none},
        {"empty", "", ',', none},
        {"only_spaces", "   ", ',', none},
        {"lone_sign", "-", ',', none},
        {"starts_with_exponent", "E3", ',', none},
        {"exponent", "1E3", ',', 1000},
        {"lower_case_exponent_with_sign", "2,5e-2", ',', 0.025},
        {"exponent_without_digits", "1E", ',', 1},
        {"exponent_sign_without_digits", "1E+", ',', 1},
        {"two_separators", "1,234,50", ',', none},
        {"grouping_by_space", "1 250,00", ',', none},
        {"word", "\xE2\xFB\xF5\xEE\xE4\xED\xEE\xE9", ',', none},
        {"trailing_garbage", "12abc", ',', none},
        {"beyond_double_range", "1E400", ',', none},
        {"far_beyond_double_range", "1E99999999999999999999", ',', none},
        {"below_double_range_is_zero", "1E-400", ',', 0},
        {"far_below_double_range_is_zero", "1E-99999999999999999999", ',', 0},
        {"largest_double", "1,7976931348623157E308", ',', DBL_MAX},
        {"denormal", "4,9406564584124654E-324", ',', 4.9406564584124654E-324},
        {"many_digits", "3,14159265358979323846264338327950288", ',', 3.141592653589793},
        {"long_integer", "123456789012345678901234567890", ',', 1.2345678901234568e29},
        {"long_zero_fraction", "0,000000000000000000000000000001", ',', 1e-30},
        {"zero_with_huge_exponent", "0E999999", ',', 0},
        {"many_leading_zeros", "000000000000000000000012,5", ',', 12.5},
        {"nineteen_digits", "9999999999999999999", ',', 1e19},
        {"twenty_digits_overflow_64_bits", "99999999999999999999", ',', 1e20},
    };
    for (const FigureCase& c : cases) {
        // One assertion serves every row, so the trace puts the row's name into any failure.
        SCOPED_TRACE(c.name);
        // The optionals are compared whole: a refusal matches only an empty expectation, and a
        // value matches only an equal value.
        EXPECT_EQ(ReadFigure(c.text, c.separator), c.expected);
    }
}

TEST(ReadFigure, RoundsOnceInExtendedPrecisionThenToDouble)
{
    // 0.1 + 0.2 style sums aside, the classic hard case: digits that sit exactly between two
    // doubles must round the same way whichever path reads them.
    EXPECT_EQ(ReadFigure("9007199254740993", ','), 9007199254740992.0);
    EXPECT_EQ(ReadFigure("0,1", ','), 0.1);
    EXPECT_EQ(ReadFigure("33,33", ','), 33.33);
    // This row needs signbit because -0 == 0 would also pass for a plain zero.
    EXPECT_TRUE(std::signbit(*ReadFigure("-0", ',')));
}

// Short decimals whose quotient, rounded to extended precision, lands on the halfway point between
// two doubles, so that rounding it again to a double gives another double than one rounding does:
// about one short decimal in six thousand. Each reads as the two roundings give it, in both
// spellings; so do a hundred thousand random short decimals.
TEST(ReadFigure, ShortDecimalsWhereTwoRoundingsDifferFromOneReadAsTheTwoGiveThem)
{
    // Indexed by the number of fraction digits, from 0 to 22, which is the range the random loop
    // below draws.
    constexpr long double Powers[] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L, 1e10L, 1e11L,
                                      1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L};
    // This is the expected reading: one rounding to long double in the division, then a second
    // rounding in the cast to double.
    const auto twoRoundings = [&](std::uint64_t digits, int fractionDigits) {
        return static_cast<double>(static_cast<long double>(digits) / Powers[fractionDigits]);
    };
    const auto decimalText = [](std::uint64_t digits, int fractionDigits) {
        // At least one digit before the point: zeros in front as needed.
        char padded[48];
        // The digits are padded with zeros to at least fractionDigits + 1 characters, and the last
        // fractionDigits of them go after the point. For example, 582 with 4 fraction digits pads
        // to "00582" (length 5) and gives "0.0582".
        const int length = std::snprintf(padded, sizeof padded, "%0*llu", fractionDigits + 1,
                                         static_cast<unsigned long long>(digits));
        char text[48];
        std::snprintf(text, sizeof text, "%.*s.%s", length - fractionDigits, padded, padded + length - fractionDigits);
        return std::string(text);
    };
    // Pairs of (digits, fraction digits) for which the two roundings land on a different double
    // than one rounding does.
    const std::pair<std::uint64_t, int> halfway[] = {
        {582, 13}, {888742908320, 22}, {92111, 17}, {21292726, 18}, {8960172992364, 13},
        {638203148463, 22}, {90596567340, 9}, {491, 8}, {12819705, 20}, {7275, 15},
    };
    for (const auto& [digits, fractionDigits] : halfway) {
        SCOPED_TRACE(decimalText(digits, fractionDigits));
        const double expected = twoRoundings(digits, fractionDigits);
        // This assertion checks that each row really is such a case, so that a row where both
        // roundings agree cannot pass without testing anything.
        ASSERT_NE(expected, static_cast<double>(digits) / static_cast<double>(Powers[fractionDigits]));
        EXPECT_EQ(ReadFigure(decimalText(digits, fractionDigits), '.'), expected);
        char exponentText[48];
        // The same value written as digits with a negative exponent, such as "582e-13", must read
        // the same.
        std::snprintf(exponentText, sizeof exponentText, "%llue-%d", static_cast<unsigned long long>(digits), fractionDigits);
        EXPECT_EQ(ReadFigure(exponentText, '.'), expected);
        char negativeText[48];
        std::snprintf(negativeText, sizeof negativeText, "-%s", decimalText(digits, fractionDigits).c_str());
        // Rounding to even is symmetric about zero, so the negative spelling must read as the
        // exact opposite.
        EXPECT_EQ(ReadFigure(negativeText, '.'), -expected);
    }
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 100000; ++i) {
        // bound is 10^d for d from 1 to 15, so digits has at most 15 digits.
        std::uint64_t bound = 1;
        for (int d = 1 + static_cast<int>(random() % 15); d > 0; --d)
            bound *= 10;
        const std::uint64_t digits = random() % bound;
        const int fractionDigits = 1 + static_cast<int>(random() % 22);
        // ASSERT stops at the first mismatch instead of reporting up to a hundred thousand
        // failures.
        ASSERT_EQ(ReadFigure(decimalText(digits, fractionDigits), '.'), twoRoundings(digits, fractionDigits))
            << decimalText(digits, fractionDigits);
    }
}

TEST(AddFigure, AddsInExtendedPrecisionAndDropsAnOverflowingSum)
{
    EXPECT_EQ(AddFigure(0, 12.5), 12.5);
    // The three cent figures must total exactly 100.
    EXPECT_EQ(AddFigure(AddFigure(AddFigure(0, 33.33), 33.33), 33.34), 100.0);
    // Here DBL_MAX + DBL_MAX overflows, and the total keeps its earlier value rather than becoming
    // infinite. That is why the next line can subtract DBL_MAX and still reach 0.
    EXPECT_EQ(AddFigure(DBL_MAX, DBL_MAX), DBL_MAX) << "an overflowing sum is not stored";
    EXPECT_EQ(AddFigure(-DBL_MAX, -DBL_MAX), -DBL_MAX);
    EXPECT_EQ(AddFigure(AddFigure(DBL_MAX, DBL_MAX), -DBL_MAX), 0) << "the total stays usable afterwards";
}

// The running total as AddFigure() gives it, one figure at a time: what AddFigures() must match
// bit for bit.
double AddOneByOne(double runningTotal, const std::vector<double>& figures)
{
    for (const double figure : figures) {
        // A NaN marks a line without a figure and is skipped, as the cases below expect of
        // AddFigures.
        if (!std::isnan(figure))
            runningTotal = AddFigure(runningTotal, figure);
    }
    return runningTotal;
}

TEST(AddFigures, MatchesAddFigureWhereRoundingTwiceDiffersFromOnce)
{
    struct Case {
        const char* name;
        double runningTotal;
        std::vector<double> figures;
    };
    const Case cases[] = {
        // 1 + 2^-53 + 2^-80 is rounded up as a double, but to the halfway point 1 + 2^-53 in
        // extended precision, and from there to even: 1.
        {"extended sum on a halfway point", 1.0, {0x1p-53 + 0x1p-80}},
        {"the same below zero", -1.0, {-(0x1p-53 + 0x1p-80)}},
        {"halfway point just under a power of two", 2.0 - 0x1p-52, {0x1p-54 + 0x1p-90}},
        {"a power of two reached", 1.5, {0.5, 0x1p-54 + 0x1p-100}},
        {"overflow is lost, then the total goes on", DBL_MAX, {DBL_MAX, -DBL_MAX, 12.5}},
        {"a sum halfway past the largest double", DBL_MAX, {0x1p970}},
        {"a sum just past the largest double", DBL_MAX, {0x1p960}},
        {"tiny figures", 0x1p-1070, {0x1p-1074, -0x1p-1060, 0x1p-1000}},
        {"no figure on some lines", 0.0, {1.25, NAN, -0.0, 2.5, NAN}},
        {"a total that cancels to zero", 33.33, {-33.33, -0.0}},
        {"money", 0.0, {33.33, 33.33, 33.34, 0.01, 1e15, -1e15, 0.1}},
    };
    for (const Case& c : cases) {
        const double expected = AddOneByOne(c.runningTotal, c.figures);
        const double actual = AddFigures(c.runningTotal, c.figures);
        // The bits are compared so that -0 and +0 count as different, which == would not notice.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(actual), std::bit_cast<std::uint64_t>(expected))
            << c.name << ": " << actual << " against " << expected;
    }
}

// With a goal: the same total bit for bit, and the figures at or above the goal counted by hand.
TEST(AddFigures, CountsTheFiguresAtOrAboveAGoalBesideTheTotal)
{
    struct Case {
        const char* name;
        std::vector<double> figures;
        double goal;
        std::size_t atOrAbove;
    };
    const Case cases[] = {
        {"a figure at the goal reaches it", {1.25, NAN, 2.5, 2.49, 2.5}, 2.5, 2},
        {"no figure is below every goal", {NAN, NAN, 1}, -DBL_MAX, 1},
        {"minus zero reaches a goal of zero", {-0.0, -1, 0.5}, 0.0, 2},
        {"a negative goal", {-5, -6, -4.5}, -5, 2},
        {"none reach", {33.33, 33.34}, 1e300, 0},
        {"nothing to count", {}, 1, 0},
    };
    for (const Case& c : cases) {
        // The count starts at 99, so a call that never set it fails instead of passing on a zero.
        std::size_t atOrAbove = 99;
        // The starting total of 0.5 is never counted. In the first row, the two figures of 2.5
        // reach the goal of 2.5 while 2.49 and NaN do not, which gives 2.
        const double total = AddFigures(0.5, c.figures, c.goal, atOrAbove);
        EXPECT_EQ(atOrAbove, c.atOrAbove) << c.name;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(total), std::bit_cast<std::uint64_t>(AddOneByOne(0.5, c.figures))) << c.name;
    }
}

TEST(AddFigures, MatchesAddFigureOverManyRandomFigures)
{
    // Figures of every magnitude, money-like ones and ones that land near halfway points, added to
    // totals of every magnitude: each run of figures must give AddFigure()'s total bit for bit.
    std::mt19937_64 random(20261213);
    std::uniform_int_distribution<int> exponent(-60, 60);
    // Four kinds of figure: cents up to ±100000, values in [1, 2) scaled by 2^-60 to 2^60, values
    // near half a spacing of the running total, and values from 2^1000 to below 2^1024 that can
    // overflow.
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<std::int64_t> cents(-10'000'000, 10'000'000);
    std::uniform_real_distribution<double> unit(1.0, 2.0);
    std::vector<double> figures;
    for (int run = 0; run < 2'000; ++run) {
        figures.clear();
        for (int i = 0; i < 100; ++i) {
            switch (kind(random)) {
            case 0: figures.push_back(double(cents(random)) / 100); break;
            case 1: figures.push_back(std::ldexp(unit(random), exponent(random))); break;
            case 2: {
                // Half a spacing of the total so far, give or take a little: a halfway point.
                const double total = AddOneByOne(0, figures);
                // The spacing is one unit in the last place of the total, 2^(ilogb - 52); a zero
                // total uses 1. For example, a total of 3 has ilogb 1 and a spacing of 2^-51.
                const double spacing = total == 0 ? 1.0 : std::ldexp(1.0, std::ilogb(total) - 52);
                // The half spacing is moved up or down by the spacing times a factor from 2^-12 to
                // 2^-51, so the figure lies just off the halfway point.
                figures.push_back(spacing / 2 + std::ldexp(spacing, -12 - int(random() % 40)) * (random() % 2 ? 1 : -1));
                break;
            }
            default: figures.push_back(std::ldexp(unit(random), 1000 + int(random() % 24))); break;
            }
        }
        const double expected = AddOneByOne(0, figures);
        const double actual = AddFigures(0, figures);
        // The message names the failing run, and ASSERT ends the test there.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(actual), std::bit_cast<std::uint64_t>(expected)) << "run " << run;
    }
}

// Each row: the figures in order, where loads start, and the running total after each, by hand.
TEST(RunningTotals, EachLoadAddsItsFiguresFromZero)
{
    struct Case {
        const char* name;
        std::vector<double> figures;
        std::vector<std::size_t> loadStarts;
        std::vector<double> expected;
        // The total that the first load goes on from, unless a load start at 0 restarts it at
        // zero.
        double carriedTotal = 0;
    };
    const Case cases[] = {
        {"none", {}, {}, {}},
        {"one_load", {10, 20, 12.5}, {}, {10, 30, 42.5}},
        {"the_first_start_may_be_given", {10, 20}, {0}, {10, 30}},
        {"two_loads", {10, 20, 5, 1}, {0, 2}, {10, 30, 5, 6}},
        {"a_load_of_one_figure", {10, 20, 5}, {1, 2}, {10, 20, 5}},
        {"a_line_without_a_figure_adds_nothing", {10, std::numeric_limits<double>::quiet_NaN(), 5}, {}, {10, 10, 15}},
        {"a_sum_beyond_the_double_range_is_lost", {1e308, 1e308, -1e308}, {}, {1e308, 1e308, 0}},
        {"cents_as_the_summary_adds_them", {33.33, 33.33, 33.34}, {}, {33.33, 66.66, 100}},
        {"a_start_beyond_the_figures_changes_nothing", {1, 2}, {5}, {1, 3}},
        {"a_carried_total_goes_on", {5, 1}, {}, {15, 16}, 10},
        {"a_carried_total_goes_on_up_to_the_next_load", {5, 1, 2}, {2}, {15, 16, 2}, 10},
        {"a_load_starting_at_the_first_figure_takes_none", {5, 1}, {0}, {5, 6}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The output must have one slot per figure; the last lines of this test show that a
        // shorter one throws invalid_argument.
        std::vector<double> totals(c.figures.size());
        RunningTotals(c.figures, c.loadStarts, totals, c.carriedTotal);
        ASSERT_EQ(totals.size(), c.expected.size());
        for (std::size_t i = 0; i < totals.size(); ++i)
            EXPECT_EQ(FormatGeneral(totals[i], ','), FormatGeneral(c.expected[i], ',')) << "figure " << i;
    }
    std::vector<double> tooFew(1);
    EXPECT_THROW(RunningTotals(std::vector<double>{1, 2}, {}, tooFew), std::invalid_argument);
}

}  // namespace
