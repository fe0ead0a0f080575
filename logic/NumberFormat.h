#pragma once

#include <string>

// The general number format: at most 15 significant digits (taken from 18 rounded digits), no
// trailing zeros, no grouping; fixed notation for magnitudes from 0.0001 up to 1e15, otherwise
// scientific ("1,5E20", "1E-5"). Zero, negative zero included, is "0". The program never writes
// NaN or an infinity, but should one arrive it is written "NAN", "INF" or "-INF", never as digits.
std::string FormatGeneral(long double value, char decimalSeparator);
