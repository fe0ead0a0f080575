#!/usr/bin/env bash
# Makes docs/screenshot.png: the window, offscreen, with examples/earnings.txt loaded.
set -euo pipefail
cd "$(dirname "$0")/.."
# The screenshot tool is built with the benchmarks' tools, which the test list's packages bring.
scripts/install-deps.sh build test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build --target window-screenshot
build/bench/ui/window-screenshot examples/earnings.txt docs/screenshot.png 900x560
