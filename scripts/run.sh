#!/usr/bin/env bash
# Installs what is missing for the program alone (not the tests'), builds it, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j "$(nproc)" --target quellbrook-statistics
exec build/app/quellbrook-statistics "$@"
