#include "logic/RecordRule.h"

#include <cstring>

namespace {

constexpr char Dollar = '$';
// The record rule drops this many characters after the first dollar sign.
constexpr std::size_t SkippedAfterDollar = 20;

}  // namespace

std::size_t RecordRuleDroppedBytes(const char* line, std::size_t length)
{
    // Everything up to and including the first dollar sign goes, and the 20 characters after it;
    // a line without one loses its first 20 characters.
    const void* dollar = std::memchr(line, Dollar, length);
    const std::size_t dollarPosition = dollar ? static_cast<const char*>(dollar) - line + 1 : 0;
    const std::size_t dropped = dollarPosition + SkippedAfterDollar;
    return dropped < length ? dropped : length;
}

ReducedSpan ReduceRecordLineInPlace(char* line, std::size_t length, char decimalSeparator)
{
    const std::size_t dropped = RecordRuleDroppedBytes(line, length);
    if (dropped >= length)
        return {length, 0};

    char* const begin = line + dropped;
    char* const end = line + length;
    // Later dollar signs go, and full stops become the decimal separator, so "12.5 $" reads as 12.5.
    char* out = begin;
    for (char* in = begin; in != end; ++in) {
        const char c = *in;
        if (c == Dollar)
            continue;
        *out++ = c == '.' ? decimalSeparator : c;
    }
    // Bytes 0..32 are trimmed at both ends; bytes above 127, the no-break space among them, stay.
    const auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    char* first = begin;
    while (first != out && isTrimmed(*first))
        ++first;
    while (out != first && isTrimmed(out[-1]))
        --out;
    return {static_cast<std::size_t>(first - line), static_cast<std::size_t>(out - first)};
}
