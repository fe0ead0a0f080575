#!/usr/bin/env bash
# Makes docs/screenshot.png: the window, offscreen, with examples/earnings.txt loaded.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target window-screenshot
build/bench/ui/window-screenshot examples/earnings.txt docs/screenshot.png 900x560
