#include "logic/NumberFormat.h"

#include <charconv>
#include <cmath>

namespace {

constexpr int RoundedDigits = 18;
constexpr int ShownDigits = 15;

// A non-zero magnitude as its significant digits, without trailing zeros, and where the decimal
// point stands: the value is 0.d1d2d3... x 10^position.
struct SignificantDigits {
    std::string digits;
    int position = 0;
};

// The first 18 significant digits of `magnitude`, rounded to nearest, then cut after the fifteenth,
// raising it when the sixteenth is 5 or more. Rounding twice is deliberate: a sixteenth digit 4
// followed by nines counts as 5, so a sum that misses a round figure by a hair in binary is still
// written as that figure.
SignificantDigits RoundToShownDigits(long double magnitude)
{
    // "d.ddddddddddddddddde+X"
    char scientific[64];
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                                       std::chars_format::scientific, RoundedDigits - 1);
    SignificantDigits result;
    const char* p = scientific;
    for (; p != written.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            result.digits += *p;
    }
    int exponent = 0;
    std::from_chars(p + (*(p + 1) == '+' ? 2 : 1), written.ptr, exponent);
    result.position = exponent + 1;

    std::string& digits = result.digits;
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
            ++result.position;
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    return result;
}

// Fixed notation from 0.0001 up to but excluding 1e15, scientific otherwise; appended to `text`.
void LayOut(const SignificantDigits& number, char decimalSeparator, std::string& text)
{
    const std::string& digits = number.digits;
    const int position = number.position;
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
}

}  // namespace

std::string FormatGeneral(long double value, char decimalSeparator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";
    std::string text = value < 0 ? "-" : "";
    LayOut(RoundToShownDigits(std::fabs(value)), decimalSeparator, text);
    return text;
}
