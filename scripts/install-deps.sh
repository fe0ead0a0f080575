#!/usr/bin/env bash
# Installs the Debian packages of the lists named, and only those that are missing. A list is
# scripts/packages-NAME.txt: `build` (building and running the program) and `test` (the tests, the
# benchmarks, the fuzz build and the package's checks, on top of `build`); any other argument is a
# package of its own.
# Usage: scripts/install-deps.sh [build|test|package ...]   (the build list when none is named)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
(($# > 0)) || set -- build
wanted=()
for name in "$@"; do
    if [[ -f "$here/packages-$name.txt" ]]; then
        mapfile -t -O "${#wanted[@]}" wanted < <(grep -v '^\s*#' "$here/packages-$name.txt" | grep -v '^\s*$')
    else
        wanted+=("$name")
    fi
done
missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
if ((${#missing[@]} == 0)); then
    exit 0
fi
echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
