#include "logic/Figures.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 10^0 .. 10^27 are exact in the 64-bit significand of extended precision (5^27 < 2^64).
constexpr int ExactPowers = 27;
constexpr long double PowersOfTen[ExactPowers + 1] = {
    1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L, 1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L,
};

}  // namespace

std::optional<double> ReadFigure(std::string_view text, char decimalSeparator)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && *p == ' ')
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';

    const char* const integerDigits = p;
    while (p != end && IsDigit(*p))
        ++p;
    const char* const integerEnd = p;
    const char* fractionDigits = p;
    const char* fractionEnd = p;
    bool hasSeparator = false;
    if (p != end && *p == decimalSeparator) {
        hasSeparator = true;
        fractionDigits = ++p;
        while (p != end && IsDigit(*p))
            ++p;
        fractionEnd = p;
    }
    // A lone separator reads as 0, but empty text and a lone sign are no number.
    if (integerDigits == integerEnd && !hasSeparator)
        return std::nullopt;

    // The exponent needs no digits ("1E" reads as 1). Saturated: such exponents are out of range anyway.
    long long exponent = 0;
    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-'))
            negativeExponent = *p++ == '-';
        while (p != end && IsDigit(*p)) {
            if (exponent < 1'000'000'000)
                exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    while (p != end && *p == ' ')
        ++p;
    if (p != end)
        return std::nullopt;

    const std::size_t integerCount = integerEnd - integerDigits;
    const std::size_t fractionCount = fractionEnd - fractionDigits;
    long double value;
    // Most figures have a few digits: they fit 64 bits exactly, and one correctly rounded operation
    // in extended precision gives the value.
    const long long scale = exponent - static_cast<long long>(fractionCount);
    if (integerCount + fractionCount <= 19 && scale >= -ExactPowers && scale <= ExactPowers) {
        std::uint64_t significand = 0;
        for (const char* d = integerDigits; d != integerEnd; ++d)
            significand = significand * 10 + static_cast<std::uint64_t>(*d - '0');
        for (const char* d = fractionDigits; d != fractionEnd; ++d)
            significand = significand * 10 + static_cast<std::uint64_t>(*d - '0');
        value = static_cast<long double>(significand);
        value = scale < 0 ? value / PowersOfTen[-scale] : value * PowersOfTen[scale];
    } else {
        // The rare long or far-off number goes through the library's correctly rounded reader.
        // Where the first non-zero digit stands tells an underflow from an overflow.
        long long firstDigitPower = 0;
        bool seenNonZero = false;
        for (const char* d = integerDigits; d != integerEnd && !seenNonZero; ++d) {
            seenNonZero = *d != '0';
            firstDigitPower = exponent + static_cast<long long>(integerEnd - d) - 1;
        }
        for (const char* d = fractionDigits; d != fractionEnd && !seenNonZero; ++d) {
            seenNonZero = *d != '0';
            firstDigitPower = exponent - static_cast<long long>(d - fractionDigits) - 1;
        }
        if (!seenNonZero)
            return negative ? -0.0 : 0.0;
        std::string normal = integerDigits == integerEnd ? std::string("0") : std::string(integerDigits, integerEnd);
        normal += '.';
        normal.append(fractionDigits, fractionEnd);
        normal += 'e';
        normal += std::to_string(exponent);
        const std::from_chars_result parsed = std::from_chars(normal.data(), normal.data() + normal.size(), value);
        if (parsed.ec == std::errc::result_out_of_range)
            value = firstDigitPower < 0 ? 0.0L : HUGE_VALL;
        else if (parsed.ec != std::errc() || parsed.ptr != normal.data() + normal.size())
            return std::nullopt;
    }
    if (value > static_cast<long double>(DBL_MAX))
        return std::nullopt;
    const double stored = static_cast<double>(value);
    return negative ? -stored : stored;
}

double AddFigure(double runningTotal, double figure)
{
    const long double sum = static_cast<long double>(runningTotal) + static_cast<long double>(figure);
    // A sum beyond the double range is not stored; the figure is lost and the total stays usable.
    if (std::fabs(sum) > static_cast<long double>(DBL_MAX))
        return runningTotal;
    return static_cast<double>(sum);
}
