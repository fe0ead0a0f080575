#include "logic/Figures.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 10^0 .. 10^27 are exact in the 64-bit significand of extended precision (5^27 < 2^64).
constexpr int ExactPowers = 27;
constexpr long double PowersOfTen[ExactPowers + 1] = {
    1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L, 1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L,
};

// The parts of a number text, as the grammar finds them; the digits point into the text.
struct ScannedNumber {
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
    long long exponent = 0;  // Saturated: anything that large is out of range anyway.
};

std::string_view TakeDigits(const char*& p, const char* end)
{
    const char* const start = p;
    while (p != end && IsDigit(*p))
        ++p;
    return {start, static_cast<std::size_t>(p - start)};
}

// Checks the grammar of a number text and finds its parts; nothing when the text is no number.
std::optional<ScannedNumber> ScanNumber(std::string_view text, char decimalSeparator)
{
    ScannedNumber number;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && *p == ' ')
        ++p;
    if (p != end && (*p == '+' || *p == '-'))
        number.negative = *p++ == '-';

    number.integerDigits = TakeDigits(p, end);
    bool hasSeparator = false;
    if (p != end && *p == decimalSeparator) {
        hasSeparator = true;
        ++p;
        number.fractionDigits = TakeDigits(p, end);
    }
    // A lone separator reads as 0, but empty text and a lone sign are no number.
    if (number.integerDigits.empty() && !hasSeparator)
        return std::nullopt;

    // The exponent needs no digits ("1E" reads as 1).
    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-'))
            negativeExponent = *p++ == '-';
        for (const char digit : TakeDigits(p, end)) {
            if (number.exponent < 1'000'000'000)
                number.exponent = number.exponent * 10 + (digit - '0');
        }
        if (negativeExponent)
            number.exponent = -number.exponent;
    }
    while (p != end && *p == ' ')
        ++p;
    if (p != end)
        return std::nullopt;
    return number;
}

// Most figures have a few digits: they fit 64 bits exactly, and one correctly rounded operation
// in extended precision gives the value. Nothing when the number is too long or too far off.
std::optional<long double> ExactShortValue(const ScannedNumber& number)
{
    const long long scale = number.exponent - static_cast<long long>(number.fractionDigits.size());
    if (number.integerDigits.size() + number.fractionDigits.size() > 19 || scale < -ExactPowers
        || scale > ExactPowers)
        return std::nullopt;
    std::uint64_t significand = 0;
    for (const char digit : number.integerDigits)
        significand = significand * 10 + static_cast<std::uint64_t>(digit - '0');
    for (const char digit : number.fractionDigits)
        significand = significand * 10 + static_cast<std::uint64_t>(digit - '0');
    const long double value = static_cast<long double>(significand);
    return scale < 0 ? value / PowersOfTen[-scale] : value * PowersOfTen[scale];
}

// The rare long or far-off number goes through the library's correctly rounded reader. An
// underflow becomes 0 and an overflow infinity; where the first non-zero digit stands tells them
// apart. Nothing when the library cannot read it.
std::optional<long double> LibraryValue(const ScannedNumber& number)
{
    long long firstDigitPower = 0;
    bool seenNonZero = false;
    const std::string_view integer = number.integerDigits;
    const std::string_view fraction = number.fractionDigits;
    for (std::size_t i = 0; i < integer.size() && !seenNonZero; ++i) {
        seenNonZero = integer[i] != '0';
        firstDigitPower = number.exponent + static_cast<long long>(integer.size() - i) - 1;
    }
    for (std::size_t i = 0; i < fraction.size() && !seenNonZero; ++i) {
        seenNonZero = fraction[i] != '0';
        firstDigitPower = number.exponent - static_cast<long long>(i) - 1;
    }
    if (!seenNonZero)
        return 0.0L;
    std::string normal = integer.empty() ? std::string("0") : std::string(integer);
    normal += '.';
    normal += fraction;
    normal += 'e';
    normal += std::to_string(number.exponent);
    long double value;
    const std::from_chars_result parsed = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (parsed.ec == std::errc::result_out_of_range)
        return firstDigitPower < 0 ? 0.0L : HUGE_VALL;
    if (parsed.ec != std::errc() || parsed.ptr != normal.data() + normal.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> ReadFigure(std::string_view text, char decimalSeparator)
{
    const std::optional<ScannedNumber> number = ScanNumber(text, decimalSeparator);
    if (!number)
        return std::nullopt;
    std::optional<long double> magnitude = ExactShortValue(*number);
    if (!magnitude)
        magnitude = LibraryValue(*number);
    if (!magnitude || *magnitude > static_cast<long double>(DBL_MAX))
        return std::nullopt;
    const double stored = static_cast<double>(*magnitude);
    return number->negative ? -stored : stored;
}

double AddFigures(double runningTotal, std::span<const double> figures)
{
    // The running total's dependency chain is one double addition per figure; the check and the
    // rare extended addition stand beside it, so the loop runs at the speed of the additions.
    for (const double figure : figures) {
        if (std::isnan(figure))
            continue;
        runningTotal = AddFigureQuickly(runningTotal, figure);
    }
    return runningTotal;
}

double AddFigures(double runningTotal, std::span<const double> figures, double goal, std::size_t& atOrAboveGoal)
{
    // As above; the compare and the count's addition stand beside the chain too. A NaN is below
    // every goal.
    std::size_t count = 0;
    for (const double figure : figures) {
        count += figure >= goal ? 1 : 0;
        if (std::isnan(figure))
            continue;
        runningTotal = AddFigureQuickly(runningTotal, figure);
    }
    atOrAboveGoal = count;
    return runningTotal;
}

void RunningTotals(std::span<const double> figures, std::span<const std::size_t> loadStarts, std::span<double> totals,
                   double carriedTotal)
{
    if (totals.size() != figures.size())
        throw std::invalid_argument("A running total is kept for every figure");
    // Where no load starts at the first figure, the total before it goes on.
    double startTotal = !loadStarts.empty() && loadStarts.front() == 0 ? 0.0 : carriedTotal;
    std::size_t from = 0;
    std::size_t nextStart = 0;
    while (from < figures.size()) {
        while (nextStart < loadStarts.size() && loadStarts[nextStart] <= from)
            ++nextStart;
        const std::size_t to = nextStart < loadStarts.size() ? std::min(loadStarts[nextStart], figures.size()) : figures.size();
        // One load: its chain of additions runs in a register. A line without a figure adds an
        // exact zero instead of taking a branch that a few lines in a hundred would mispredict: the
        // total is never -0 (it starts at +0, and x + -x is +0), so adding 0 leaves it as it is.
        double runningTotal = std::exchange(startTotal, 0.0);
        for (std::size_t i = from; i < to; ++i) {
            const double figure = figures[i];
            runningTotal = AddFigureQuickly(runningTotal, std::isnan(figure) ? 0.0 : figure);
            totals[i] = runningTotal;
        }
        from = to;
    }
}
