#include "chart/NumberText.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase {
    const char* name;
    double value;
    const char16_t* expected;
};

TEST(FormatScaleNumber, WritesGroupedWithAtMostThreeDecimals)
{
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
    EXPECT_EQ(formatScaleNumber(12345.25, {u'.', u','}), QStringLiteral("12,345.25"));
    EXPECT_EQ(formatScaleNumber(12345.25, {u',', u'.'}), QStringLiteral("12.345,25"));
}

}
