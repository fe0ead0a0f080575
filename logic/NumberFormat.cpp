#include "logic/NumberFormat.h"

#include <charconv>
#include <cmath>

namespace {

constexpr int RoundedDigits = 18;
constexpr int ShownDigits = 15;

}  // namespace

std::string FormatGeneral(long double value, char decimalSeparator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";

    // First the magnitude's 18 significant digits, rounded to nearest: "d.ddddddddddddddddde+X".
    char scientific[64];
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                       std::chars_format::scientific, RoundedDigits - 1);
    std::string digits;
    const char* p = scientific;
    for (; p != written.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits += *p;
    }
    int exponent = 0;
    std::from_chars(p + (*(p + 1) == '+' ? 2 : 1), written.ptr, exponent);
    // Value = 0.d1d2d3... x 10^position.
    int position = exponent + 1;

    // Then cut after the fifteenth digit, raising it when the sixteenth is 5 or more. Rounding
    // twice is deliberate: a sixteenth digit 4 followed by nines counts as 5, so a sum that misses a
    // round figure by a hair in binary is still written as that figure.
    const bool roundUp = digits[ShownDigits] >= '5';
    digits.resize(ShownDigits);
    if (roundUp) {
        int i = ShownDigits - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++position;
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();

    std::string text = value < 0 ? "-" : "";
    const int count = static_cast<int>(digits.size());
    if (position >= -3 && position <= 15) {
        if (position > 0) {
            text.append(digits, 0, std::min(position, count));
            if (position > count)
                text.append(position - count, '0');
            if (position < count) {
                text += decimalSeparator;
                text.append(digits, position);
            }
        } else {
            text += '0';
            text += decimalSeparator;
            text.append(-position, '0');
            text += digits;
        }
    } else {
        text += digits[0];
        if (count > 1) {
            text += decimalSeparator;
            text.append(digits, 1);
        }
        text += 'E';
        text += std::to_string(position - 1);
    }
    return text;
}
