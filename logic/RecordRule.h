#pragma once

#include <cstddef>

// The record rule: everything up to and including the first dollar sign and the 20 characters
// after it is dropped (the first 20 characters when there is none), then every other dollar sign;
// every full stop becomes the decimal separator; bytes 0..32 are trimmed from both ends.
// It works on a line held in a writable buffer and returns where the figure text now lies: an
// offset into `line` and a length. Only shortens; never reads outside the span.
struct ReducedSpan {
    std::size_t offset;
    std::size_t length;
};
ReducedSpan ReduceRecordLineInPlace(char* line, std::size_t length, char decimalSeparator);

// How many bytes at the start of `line` the record rule drops: up to and including the first
// dollar sign and the 20 characters after it, or the first 20 where there is none; at most the
// whole line.
std::size_t RecordRuleDroppedBytes(const char* line, std::size_t length);
