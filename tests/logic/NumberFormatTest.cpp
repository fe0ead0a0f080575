/*
 * Checks FormatGeneral against a table of worked cases, each giving a value, a decimal separator
 * and the expected text. The loop runs every row under its name, so a failure names its case. The
 * expectations show fixed notation with at most 15 significant digits, scientific notation from
 * 1E15 up and below 0.0001, carries from rounding, "0" for both zeros, and NAN and INF.
 */
#include "logic/NumberFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct FormatCase {
    const char* name;
    // long double, so extended-precision inputs reach the formatter; a double argument is widened
    // and must give the same text.
    long double value;
    // Written in place of the decimal point, in fixed and scientific forms alike.
    char separator;
    const char* expected;
};

TEST(FormatGeneral, WritesTheWorkedExamples)
{
    const FormatCase cases[] = {
        {"fraction", 12.5L, ',', "12,5"},
        {"whole", 100, ',', "100"},
        {"smallest_fixed", 0.0001L, ',', "0,0001"},
        {"below_fixed", 0.00001L, ',', "1E-5"},
        {"scientific_fraction", 0.0000123L, ',', "1,23E-5"},
        {"ten_thirds_in_extended", 10.0L / 3.0L, ',', "3,33333333333333"},
        {"ten_thirds_in_double", 10.0 / 3.0, ',', "3,33333333333333"},
        {"first_scientific", 1e15L, ',', "1E15"},
        {"largest_fixed", 999999999999999.0L, ',', "999999999999999"},
        {"large", 1.5e20L, ',', "1,5E20"},
        {"negative", -12.5L, ',', "-12,5"},
        {"zero", 0.0L, ',', "0"},
        {"negative_zero", -0.0L, ',', "0"},
        {"full_stop_separator", 0.75L, '.', "0.75"},
        {"three_quarters", 0.75L, ',', "0,75"},
        {"sixteenth_digit_rounds_up", 0.1234567890123456L, ',', "0,123456789012346"},
        {"carry_into_new_digit", 9.9999999999999999L, ',', "10"},
        {"carry_into_scientific", 999999999999999.9L, ',', "1E15"},
        {"carry_into_fixed", 0.000099999999999999999L, ',', "0,0001"},
        {"padded_with_zeros", 1200, ',', "1200"},
        {"negative_scientific", -1.5e-7L, ',', "-1,5E-7"},
        {"thirds_of_hundred", 100.0L / 3.0L, ',', "33,3333333333333"},
        {"counter_below_zero", -5, ',', "-5"},
        {"double_max", 1.7976931348623157e308L, ',', "1,79769313486232E308"},
        {"denormal", 4.9406564584124654e-324L, ',', "4,94065645841247E-324"},
        {"sixteenth_four_before_nines_rounds_up", 0.12345678901234549999L, ',', "0,123456789012346"},
        {"not_a_number", std::numeric_limits<long double>::quiet_NaN(), ',', "NAN"},
        {"infinity", std::numeric_limits<long double>::infinity(), ',', "INF"},
        {"negative_infinity", -std::numeric_limits<long double>::infinity(), ',', "-INF"},
    };
    for (const FormatCase& c : cases) {
        // Tags any failure inside this iteration with the case name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatGeneral(c.value, c.separator), c.expected);
    }
}

}  // namespace
