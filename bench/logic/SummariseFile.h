#pragma once

#include <cstdio>
#include <span>
#include <string_view>

// summarise-file FILE [--separator C] [--points]
// Loads FILE as the window does and writes, as UTF-8, the three summary texts one a line and then
// the number of points; with --points, one line per point: x, y with 17 significant digits and the
// label, separated by tabs. The separator defaults to the full stop. On any failure writes the
// error text to `err` and returns 1; otherwise returns 0. `arguments` excludes the program name.
int summariseFile(std::span<const std::string_view> arguments, std::FILE* out, std::FILE* err);
