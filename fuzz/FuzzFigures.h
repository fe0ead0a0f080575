#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>

// What the fuzz targets of figures share: a figure of any finite bits, and a comparison of results
// that must be the same bit for bit.

// Any finite double, each bit pattern as likely as the next; a NaN or infinity becomes 1.
inline double AnyFiniteFigure(FuzzedDataProvider& input)
{
    const double value = std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
    return std::isfinite(value) ? value : 1.0;
}

// The same double, the sign of zero included.
inline bool SameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
