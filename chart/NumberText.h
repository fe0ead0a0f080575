#pragma once

#include <QChar>
#include <QString>

// The regional separators of the scale and legend numbers.
struct NumberSeparators {
    QChar decimal = u'.';
    QChar group = u',';
};

// Writes a value with the pattern "#,##0.###": grouped thousands, at most three decimals, no
// trailing zeros, "0" for anything that rounds to zero (never "-0"). A magnitude of 1e18 or more
// has no sensible grouped form, so it is written with 15 significant digits as "1.5E20".
QString formatScaleNumber(double value, NumberSeparators separators);
