#!/usr/bin/env bash
# Packs the build as the Debian package scripts/package.sh makes, and checks it as Debian would: no
# error or warning from lintian, and the manual page and copyright file inside; and that it holds
# exactly the files `cmake --install` puts in place, so that a packager's install and ours agree.
# Usage: check-package.sh CPACK CMAKE BUILD_DIR LINTIAN
set -euo pipefail
cpack=$1
cmake=$2
build=$3
lintian=$4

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
# The package's files (its sixth column is the path), against the install's into a staging folder.
packaged=$(awk '$1 !~ /^d/ {print $6}' <<<"$contents" | sed 's|^\./||' | LC_ALL=C sort)
DESTDIR=$out/stage "$cmake" --install "$build" --prefix /usr >/dev/null
installed=$(cd "$out/stage" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
if [[ "$packaged" != "$installed" ]]; then
    echo "The package's files differ from those cmake --install puts in place (< package, > install):"
    diff <(echo "$packaged") <(echo "$installed") || true
    exit 1
fi
# Informational tags are printed for the reader but do not fail the check.
"$lintian" --fail-on error,warning --display-info "$package"
