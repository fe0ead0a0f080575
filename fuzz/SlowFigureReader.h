#pragma once

#include <optional>
#include <string>
#include <string_view>

// A second, deliberately plain reader of number texts for the fuzz targets to compare ReadFigure
// with. The grammar is checked by hand; the value comes from the C library's strtold, which rounds
// correctly to extended precision, and is then stored as a double. `separator` must not be a
// digit, a sign, a space or an exponent letter.
std::optional<double> SlowReadFigure(std::string_view text, char separator);

// The exact value of a number text that SlowReadFigure accepts, in extended precision (HUGE_VALL
// beyond that range). Returns nothing when the text breaks the grammar.
std::optional<long double> SlowReadExtended(std::string_view text, char separator);
