// FormatGeneral on any finite double or long double, and on decimals of at most 15 significant
// digits. What the 15-digit format can promise is checked:
// - the text has the documented shape: at most 15 significant digits, no trailing zeros, fixed
//   notation exactly for magnitudes from 0.0001 up to 1e15, a minus sign only for negatives;
// - its value lies within half a unit of the fifteenth digit (plus the 18-digit rounding before it);
// - it reads back with ReadFigure unless it lies beyond the double range, and the double read back
//   is written as the same text (so writing and reading again settles at once);
// - a decimal of at most 15 significant digits, read and written, gives the same decimal back.
#include "fuzz/FuzzCheck.h"
#include "fuzz/SlowFigureReader.h"
#include "logic/Figures.h"
#include "logic/NumberFormat.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The shape of a written number: "-"? digits (separator digits)? ("E" "-"? digits)?.
void CheckShape(const std::string& text, long double value, char separator)
{
    std::size_t at = 0;
    FUZZ_CHECK(!text.empty());
    if (value == 0) {
        FUZZ_CHECK(text == "0");
        return;
    }
    FUZZ_CHECK((text[0] == '-') == (value < 0));
    at += text[0] == '-';
    std::string significant;
    const std::size_t wholeStart = at;
    while (at < text.size() && IsDigit(text[at]))
        significant += text[at++];
    FUZZ_CHECK(at > wholeStart);
    const bool scientific = text.find('E') != std::string::npos;
    if (scientific)
        FUZZ_CHECK(at == wholeStart + 1 && text[wholeStart] != '0');
    else
        FUZZ_CHECK(at == wholeStart + 1 || text[wholeStart] != '0');
    if (at < text.size() && text[at] == separator) {
        ++at;
        const std::size_t fractionStart = at;
        while (at < text.size() && IsDigit(text[at]))
            significant += text[at++];
        FUZZ_CHECK(at > fractionStart && text[at - 1] != '0');
    }
    if (scientific) {
        FUZZ_CHECK(at < text.size() && text[at] == 'E');
        ++at;
        at += at < text.size() && text[at] == '-';
        const std::size_t exponentStart = at;
        while (at < text.size() && IsDigit(text[at]))
            ++at;
        FUZZ_CHECK(at > exponentStart && (text[exponentStart] != '0' || at == exponentStart + 1));
    }
    FUZZ_CHECK(at == text.size());
    const std::size_t firstNonZero = significant.find_first_not_of('0');
    FUZZ_CHECK(firstNonZero != std::string::npos);
    FUZZ_CHECK(significant.size() - firstNonZero <= 15);
}

void CheckFormat(long double value, char separator)
{
    if (!std::isfinite(value))
        return;
    const std::string text = FormatGeneral(value, separator);
    CheckShape(text, value, separator);
    if (value != 0)
        FUZZ_CHECK(FormatGeneral(-value, separator) == (value < 0 ? text.substr(1) : "-" + text));

    const std::optional<long double> written = SlowReadExtended(text, separator);
    FUZZ_CHECK(written.has_value());
    const long double magnitude = std::fabs(*written);
    if (std::isfinite(*written)) {
        // Half a unit of the fifteenth digit is at most 5e-15 of the value; the 18-digit rounding
        // before it adds at most 5e-18; the slow reader's own rounding is below 1e-19.
        FUZZ_CHECK(std::fabs(*written - value) <= 0.5006e-14L * std::fabs(value) + LDBL_TRUE_MIN);
        const bool fixed = text.find('E') == std::string::npos;
        FUZZ_CHECK(fixed == (value == 0 || (magnitude >= 1e-4L && magnitude < 1e15L)));
    }

    const std::optional<double> readBack = ReadFigure(text, separator);
    // Only a text beyond the largest double reads as no figure.
    FUZZ_CHECK(readBack.has_value() == (magnitude <= static_cast<long double>(DBL_MAX)));
    if (readBack && std::fabs(*readBack) >= DBL_MIN)
        FUZZ_CHECK(FormatGeneral(*readBack, separator) == text);
}

// A decimal of at most 15 significant digits, written as the user would type it.
void CheckShortDecimal(const std::uint8_t* data, std::size_t size, char separator)
{
    if (size < 3)
        return;
    const bool negative = data[0] & 1;
    const int exponent = static_cast<int>(data[1] | (data[2] << 8)) % 700 - 350;
    std::string digits;
    for (std::size_t i = 3; i < size && digits.size() < 15; ++i)
        digits += static_cast<char>('0' + data[i] % 10);
    if (digits.empty())
        return;
    std::string text = negative ? "-" : "";
    text += digits.substr(0, 1);
    text += separator;
    text += digits.substr(1);
    text += 'E' + std::to_string(exponent);

    const std::optional<double> figure = ReadFigure(text, separator);
    if (!figure || std::fabs(*figure) < DBL_MIN)
        return;
    const std::string written = FormatGeneral(*figure, separator);
    FUZZ_CHECK(SlowReadExtended(written, separator) == SlowReadExtended(text, separator));
    FUZZ_CHECK(ReadFigure(written, separator) == figure);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0] % 3;
    ++data;
    --size;
    for (const char separator : {',', '.'}) {
        if (mode == 0 && size >= sizeof(double)) {
            double value;
            std::memcpy(&value, data, sizeof value);
            CheckFormat(value, separator);
        } else if (mode == 1 && size >= 10) {
            // Built from a significand and an exponent, so every value is one arithmetic can make.
            std::uint64_t significand;
            std::memcpy(&significand, data, sizeof significand);
            const int exponent = static_cast<int>(data[8] | (data[9] << 8)) % 32850 - 16450;
            const long double value = std::ldexp(static_cast<long double>(significand), exponent - 63);
            CheckFormat(significand & 1 ? -value : value, separator);
        } else if (mode == 2) {
            CheckShortDecimal(data, size, separator);
        }
    }
    return 0;
}
