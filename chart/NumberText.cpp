/*
 * Turns chart scale and legend numbers into text. formatScaleNumber writes a value in fixed
 * notation with std::to_chars, strips trailing zeros, then regroups the digits with the regional
 * separators; magnitudes of 1e18 or more go to the scientific helper instead. scaleTexts picks one
 * decimal count per scale with scaleDecimals and formats every value; if two neighbouring texts
 * still match, it rewrites the whole scale in the general format.
 */
#include "chart/NumberText.h"

#include "chart/Scale.h"
#include "logic/NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// Precision 14 gives fifteen significant digits, and to_chars always writes a signed exponent, so
// 1.5e20 arrives as "1.50000000000000e+20" and leaves as "1.5E20".
QString scientific(double value, QChar decimal)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, 14);
    std::string_view text(buffer.data(), result.ptr);
    const auto e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    std::string_view exponent = text.substr(e + 1);
    if (mantissa.find('.') != std::string_view::npos) {
        while (mantissa.back() == '0')
            mantissa.remove_suffix(1);
        // The point goes too when no digit follows it, so 1e20 reads "1E20".
        if (mantissa.back() == '.')
            mantissa.remove_suffix(1);
    }
    QString out;
    for (char c : mantissa)
        out += c == '.' ? decimal : QChar(QLatin1Char(c));
    out += u'E';
    if (exponent.front() == '-')
        out += u'-';
    // Drops the exponent's sign character, so a '+' is never shown; leading zeros then go while at
    // least one digit is left, so "+05" reads "5".
    exponent.remove_prefix(1);
    while (exponent.size() > 1 && exponent.front() == '0')
        exponent.remove_prefix(1);
    out += QLatin1StringView(exponent.data(), qsizetype(exponent.size()));
    return out;
}

}

int scaleDecimals(double step, double largestMagnitude)
{
    constexpr int PatternDecimals = 3;
    constexpr int SignificantDigits = 15;
    if (!(step > 0) || !std::isfinite(step) || step >= 1e-3)
        return PatternDecimals;
    // A step is 1, 2 or 5 times a power of ten; the tolerance keeps 1e-4 at four decimals where
    // its logarithm lands a hair above four.
    const int stepDecimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    // Counts the digits before the point: 1234 gives floor(3.09) + 1 = 4. Any magnitude below 1
    // counts as one digit.
    const int wholeDigits = largestMagnitude >= 1 ? static_cast<int>(std::floor(std::log10(largestMagnitude))) + 1 : 1;
    // For a step of 2e-7 and a magnitude of 1234, this gives min(7, 15 - 4) = 7 decimals, held
    // within 3 to 15.
    return std::clamp(std::min(stepDecimals, SignificantDigits - wholeDigits), PatternDecimals, SignificantDigits);
}

QString formatScaleNumber(double value, NumberSeparators separators, int maxDecimals)
{
    if (!std::isfinite(value))
        return QStringLiteral("?");
    if (std::fabs(value) >= 1e18)
        return scientific(value, separators.decimal);

    // to_chars ignores the process locale, which Qt sets from the environment.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, std::clamp(maxDecimals, 3, 15));
    std::string_view text(buffer.data(), result.ptr);
    bool negative = false;
    if (text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    const auto point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    // At three decimals, a small negative such as -0.0001 prints as "-0.000", which would
    // otherwise become "-0".
    if (whole == "0" && fraction.empty())
        negative = false;

    QString out;
    if (negative)
        out += u'-';
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it, so
        // "1234567" becomes "1,234,567".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += separators.group;
        out += QLatin1Char(whole[i]);
    }
    if (!fraction.empty()) {
        out += separators.decimal;
        out += QLatin1StringView(fraction.data(), qsizetype(fraction.size()));
    }
    return out;
}

std::vector<QString> scaleTexts(const Scale& scale, double largestMagnitude, NumberSeparators separators)
{
    std::vector<QString> texts;
    texts.reserve(scale.values.size());
    const int decimals = scaleDecimals(scale.step, largestMagnitude);
    for (const double value : scale.values)
        texts.push_back(formatScaleNumber(value, separators, decimals));
    // The values ascend, so texts that read alike stand side by side.
    if (std::adjacent_find(texts.begin(), texts.end()) == texts.end())
        return texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The general format is written with '.', which is then swapped for the regional decimal.
        texts[i] = QString::fromStdString(FormatGeneral(scale.values[i], '.'));
        texts[i].replace(u'.', separators.decimal);
    }
    return texts;
}
