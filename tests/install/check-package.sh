#!/usr/bin/env bash
# Packs the build as the Debian package scripts/package.sh makes, and checks it as Debian would: no
# error or warning from lintian, and the manual page and copyright file inside.
# Usage: check-package.sh CPACK BUILD_DIR LINTIAN
set -euo pipefail
cpack=$1
build=$2
lintian=$3

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" || { cat "$out/cpack.log"; exit 1; }
package=$(echo "$out"/quellbrook-statistics_*.deb)

contents=$(dpkg-deb --contents "$package")
for file in ./usr/share/man/man1/quellbrook-statistics.1.gz ./usr/share/doc/quellbrook-statistics/copyright \
            ./usr/share/doc/quellbrook-statistics/changelog.gz; do
    if ! grep -q " $file\$" <<<"$contents"; then
        echo "The package lacks $file."
        exit 1
    fi
done
# Informational tags are printed for the reader but do not fail the check.
"$lintian" --fail-on error,warning --display-info "$package"
