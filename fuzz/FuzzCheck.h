#pragma once

#include <cstdio>
#include <cstdlib>

// A broken promise found by a fuzz target: says which, then aborts, so libFuzzer keeps the input.
[[noreturn]] inline void FuzzFailure(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

#define FUZZ_CHECK(condition) ((condition) ? void(0) : FuzzFailure(#condition))
