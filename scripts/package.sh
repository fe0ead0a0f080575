#!/usr/bin/env bash
# Installs what is missing, makes a Release build in build-package/ and packs it as a Debian package.
# Install the result with `sudo apt-get install ./build-package/quellbrook-statistics_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
# The program's packages, and the packaging tools: help2man for the manual page, dpkg-shlibdeps
# (dpkg-dev) and file for the package's dependencies.
scripts/install-deps.sh build help2man dpkg-dev file
# The package holds only the program and its documents, so only they are built; the tests and
# tools are not.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-package -j "$(nproc)" --target quellbrook-statistics package-documents
cd build-package
cpack -G DEB
