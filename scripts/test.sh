#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: a plain build, then a build
# under AddressSanitizer and UndefinedBehaviorSanitizer; then runs the fuzz targets for a bounded
# time in a clang build. The benchmarks are built too, so they cannot rot, but they are not run here.
# Every build here treats warnings as errors, which a build of the program alone does not.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build test
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQUELLBROOK_WERROR=ON
cmake --build build -j "$jobs"
cmake --build build -j "$jobs" --target benchmarks
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELLBROOK_SANITIZE=ON -DQUELLBROOK_WERROR=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The fuzz targets (clang, libFuzzer, ASan + UBSan): each runs its whole corpus once, then fuzzes for
# a bounded time (fuzz/CMakeLists.txt), so every run also tries inputs nobody wrote down.
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELLBROOK_FUZZ=ON -DQUELLBROOK_WERROR=ON
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs"
