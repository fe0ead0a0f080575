#include "fuzz/SlowFigureReader.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Moves `at` past the digits that start there and returns them.
std::string_view TakeDigits(std::string_view text, std::size_t& at)
{
    const std::size_t from = at;
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return text.substr(from, at - from);
}

}  // namespace

std::optional<long double> SlowReadExtended(std::string_view text, char separator)
{
    // Spaces (and only spaces) may stand at either end; nothing else may.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);

    std::size_t at = 0;
    std::string normal;
    if (text[at] == '+' || text[at] == '-') {
        if (text[at] == '-')
            normal += '-';
        ++at;
    }
    const std::string_view whole = TakeDigits(text, at);
    std::string_view fraction;
    bool separatorSeen = false;
    if (at < text.size() && text[at] == separator) {
        separatorSeen = true;
        ++at;
        fraction = TakeDigits(text, at);
    }
    if (whole.empty() && !separatorSeen)
        return std::nullopt;
    std::string_view exponentSign;
    std::string_view exponent;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            exponentSign = text.substr(at++, 1);
        exponent = TakeDigits(text, at);
    }
    if (at != text.size())
        return std::nullopt;

    // In the C library's own notation: "-0.5e-3". The program never changes the C locale, so
    // strtold reads the full stop.
    normal += whole.empty() ? std::string_view("0") : whole;
    normal += '.';
    normal += fraction;
    normal += 'e';
    normal += exponentSign;
    normal += exponent.empty() ? std::string_view("0") : exponent;
    char* end = nullptr;
    errno = 0;
    const long double value = std::strtold(normal.c_str(), &end);
    if (end != normal.c_str() + normal.size())
        std::abort();  // The text built above is always the library's notation.
    return value;
}

std::optional<double> SlowReadFigure(std::string_view text, char separator)
{
    const std::optional<long double> value = SlowReadExtended(text, separator);
    // Beyond the double range (strtold says HUGE_VALL past its own) is no figure; a value too
    // small becomes the nearest double, 0 for the smallest.
    if (!value || std::fabs(*value) > static_cast<long double>(DBL_MAX))
        return std::nullopt;
    return static_cast<double>(*value);
}
