/*
 * Tests how chart axis numbers become text. `formatScaleNumber` writes one value with the given
 * decimal and group separators, rounding to three decimals unless a count is passed.
 * `scaleDecimals` picks that count from a scale's step and the largest magnitude on the axis.
 * `scaleTexts` combines both for a whole `Scale` from `computeScale`. The deep-zoom and
 * `scaleTexts` tests run that whole path: `computeScale`, then `scaleDecimals` on the resulting
 * step, then `formatScaleNumber` on every value, checking that no two labels come out alike.
 */
#include "chart/NumberText.h"
#include "chart/Scale.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// One table row. `name` goes into `SCOPED_TRACE`, so a failure reports which row broke while the
// loop runs on. `expected` is UTF-16 so it can be compared with a `QString` through `fromUtf16`.
struct NumberCase {
    const char* name;
    double value;
    const char16_t* expected;
};

TEST(FormatScaleNumber, WritesGroupedWithAtMostThreeDecimals)
{
    // The first member is the decimal separator and the second the group separator, as the two
    // calls in `UsesTheSeparatorsItIsGiven` show. Rounding 999.9996 gives 1000.000; the zero
    // decimals are dropped and grouping then inserts the space. The 1.2e17 row comes back as 123
    // 456 789 012 345 680 because that is the nearest double to the literal.
    const NumberSeparators regional{u',', u' '};
    const NumberCase cases[] = {
        {"zero", 0, u"0"},
        {"negative_zero", -0.0, u"0"},
        {"whole", 100, u"100"},
        {"fraction", 1.5, u"1,5"},
        {"groups_of_three", 1234567.891, u"1 234 567,891"},
        {"negative_grouped", -1234.5, u"-1 234,5"},
        {"no_group_below_a_thousand", -999, u"-999"},
        {"rounds_to_three_decimals", 2.71828, u"2,718"},
        {"rounding_carries_into_a_new_group", 999.9996, u"1 000"},
        {"tiny_is_zero", 0.0004, u"0"},
        {"tiny_negative_is_zero_without_sign", -0.0004, u"0"},
        {"half_thousandth_rounds_up", 0.0015, u"0,002"},
        {"below_1e18_still_grouped", 123456789012345678.0, u"123 456 789 012 345 680"},
        {"huge_is_scientific", 1.5e20, u"1,5E20"},
        {"huge_negative", -1e300, u"-1E300"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatScaleNumber(c.value, regional), QString::fromUtf16(c.expected));
    }
}

TEST(FormatScaleNumber, UsesTheSeparatorsItIsGiven)
{
    // Swapping the pair swaps the roles: with `{'.', ','}` the comma groups thousands and the
    // point marks the fraction.
    EXPECT_EQ(formatScaleNumber(12345.25, {u'.', u','}), QStringLiteral("12,345.25"));
    EXPECT_EQ(formatScaleNumber(12345.25, {u',', u'.'}), QStringLiteral("12.345,25"));
}

// The rows show the rule. The count is the decimals the step needs, never below three, and capped
// so integer digits plus decimals stay within 15 significant digits. For example, 164.131 has
// three integer digits, so a step of 1e-14 gets 15 − 3 = 12 decimals. With a largest value of
// 1e17, no decimals fit at all, so the floor of three holds. A step of 0 also gives three.
TEST(ScaleDecimals, AsManyAsTheStepNeedsWithinADoublesPrecision)
{
    const struct {
        const char* row;
        double step;
        double largest;
        int decimals;
    } cases[] = {
        {"a whole step keeps the pattern's three", 5, 180, 3},
        {"a thousandth keeps them too", 1e-3, 180, 3},
        {"2e-4 takes four", 2e-4, 180, 4},
        {"1e-4 takes four, not five", 1e-4, 180, 4},
        {"5e-9 takes nine", 5e-9, 164.131, 9},
        {"15 significant digits at most", 1e-14, 164.131, 12},
        {"never fewer than three", 1e-9, 1e17, 3},
        {"no step", 0, 180, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(scaleDecimals(c.step, c.largest), c.decimals);
    }
}

TEST(ScaleDecimals, EveryLabelOfADeepZoomReadsDifferently)
{
    // The wheel zooms down to a billionth of the span: at every step on the way the grid's labels
    // are all different, and where three decimals tell them apart they are written as before.
    const NumberSeparators regional{u',', u' '};
    // Dividing by ten again and again gathers rounding error. The bound sits just under 1e-9 so
    // that the last pass, near 1e-9, is not skipped.
    for (double step = 1e-2; step >= 0.99e-9; step /= 10) {
        SCOPED_TRACE(step);
        // The range spans 40 of this pass's steps above 164.131 on an 800-pixel axis with 16
        // pixels between lines. `computeScale` chooses its own step, which is why the decimals
        // below come from `scale.step`.
        const AxisRange range{164.131, 164.131 + 40 * step};
        const Scale scale = computeScale(range, 800, 16);
        ASSERT_GE(scale.values.size(), 2u);
        const int decimals = scaleDecimals(scale.step, range.max);
        std::set<QString> texts;
        for (const double value : scale.values) {
            const QString text = formatScaleNumber(value, regional, decimals);
            texts.insert(text);
            // Without a count, `formatScaleNumber` writes at most three decimals. So wherever the
            // step is a thousandth or more, the chosen count must not change the text.
            if (scale.step >= 1e-3) {
                EXPECT_EQ(text, formatScaleNumber(value, regional));
            }
        }
        // The set drops duplicates, so equal sizes mean every grid value got a text of its own.
        EXPECT_EQ(texts.size(), scale.values.size()) << "step " << scale.step;
    }
    // A value only a few billionths above 164.131 keeps its ninth decimal instead of collapsing to
    // 164,131.
    EXPECT_EQ(formatScaleNumber(164.1310000025, regional, 9), QStringLiteral("164,131000003"));
}

// Joins the texts with " | " into one `std::string`, so a mismatch prints both whole lists side by
// side in gtest's output.
std::string Joined(const std::vector<QString>& texts)
{
    QStringList list(texts.begin(), texts.end());
    return list.join(u" | ").toStdString();
}

TEST(ScaleTexts, NoTwoGridLinesReadTheSame)
{
    const NumberSeparators regional{u',', u' '};
    const struct {
        const char* row;
        AxisRange range;
        double lengthPx;
        std::vector<QString> texts;
    } cases[] = {
        {"figures the pattern writes keep it", {0, 2000}, 100, {"0", "500", "1 000", "1 500", "2 000"}},
        {"a deep zoom keeps the decimals its step needs", {164.131, 164.131 + 4e-9}, 100,
         {"164,131000001", "164,131000002", "164,131000003"}},
        {"below the fifteenth decimal every figure would read 0", {1e-16, 5e-16}, 100,
         {"1E-16", "2E-16", "3E-16", "4E-16", "5E-16"}},
        {"negative ones would read 0 and -0", {-2e-17, 2e-17}, 100, {"-2E-17", "-1E-17", "0", "1E-17", "2E-17"}},
        // Denormals, each written with the fifteen digits the summary would write of it.
        {"figures near 1e-320", {1e-320, 3e-320}, 100,
         {"9,99988867182683E-321", "1,49998330077402E-320", "1,99997773436537E-320", "2,49997216795671E-320"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const Scale scale = computeScale(c.range, c.lengthPx, 16);
        // Passes the greater magnitude of the two range ends, the same figure `scaleDecimals`
        // takes as its second argument.
        const double largest = std::max(std::fabs(c.range.min), std::fabs(c.range.max));
        EXPECT_EQ(Joined(scaleTexts(scale, largest, regional)), Joined(c.texts));
    }
    // A single value has nothing to read alike, and is written as the pattern writes it.
    EXPECT_EQ(Joined(scaleTexts(computeScale({3e-320, 3e-320}, 100, 16), 3e-320, regional)), "0");
}

}  // namespace
