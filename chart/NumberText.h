#pragma once

#include <QChar>
#include <QString>

#include <vector>

struct Scale;

// The regional separators of the scale and legend numbers.
struct NumberSeparators {
    QChar decimal = u'.';
    QChar group = u',';
    friend bool operator==(const NumberSeparators&, const NumberSeparators&) = default;
};

// Writes a value with the pattern "#,##0.###": grouped thousands, at most three decimals, no
// trailing zeros, "0" for anything that rounds to zero (never "-0"). A magnitude of 1e18 or more
// has no sensible grouped form, so it is written with 15 significant digits as "1.5E20".
// `maxDecimals` (3 to 15) allows more decimals where a scale's step needs them.
QString formatScaleNumber(double value, NumberSeparators separators, int maxDecimals = 3);

// The most decimals a scale's labels need so that no two of them read the same: the three of
// "#,##0.###" while the step is a thousandth or more, else as many as the step has (a step of 2e-7
// needs seven), but never beyond 15 significant digits of `largestMagnitude`, the precision a
// double holds. Zoomed deep, an axis would otherwise write every grid line as the same number.
int scaleDecimals(double step, double largestMagnitude);

// The texts of a scale's values: "#,##0.###" with the decimals scaleDecimals() allows, or, where two
// of them would still read alike (figures below about 1e-15, denormals near 1e-320), all of them in
// the summary's general format, fifteen significant digits with an exponent where it writes one,
// so that no two grid lines carry the same number.
std::vector<QString> scaleTexts(const Scale& scale, double largestMagnitude, NumberSeparators separators);
