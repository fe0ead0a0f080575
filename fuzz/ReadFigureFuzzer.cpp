// ReadFigure on any text, under both separators, against the slow reader: both give the same
// double (the sign of zero included), or both say there is no figure.
#include "fuzz/FuzzCheck.h"
#include "fuzz/SlowFigureReader.h"
#include "logic/Figures.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

bool SameFigure(std::optional<double> a, std::optional<double> b)
{
    if (!a || !b)
        return !a && !b;
    return std::memcmp(&*a, &*b, sizeof(double)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char separator : {',', '.'}) {
        const std::optional<double> figure = ReadFigure(text, separator);
        const std::optional<double> expected = SlowReadFigure(text, separator);
        if (!SameFigure(figure, expected)) {
            std::fprintf(stderr, "separator '%c': ReadFigure %s %.17g, slow reader %s %.17g\n", separator,
                         figure ? "reads" : "has no figure", figure.value_or(0), expected ? "reads" : "has no figure",
                         expected.value_or(0));
            FuzzFailure("ReadFigure agrees with the slow reader");
        }
        if (figure)
            FUZZ_CHECK(std::isfinite(*figure));
    }
    return 0;
}
