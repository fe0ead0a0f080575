#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks that exactly the expected files land where a
# Debian system looks for them, and that the desktop entry, icon and metainfo name one another.
# Usage: check-install.sh CMAKE BUILD_DIR APPSTREAMCLI
set -euo pipefail
cmake=$1
build=$2
appstreamcli=$3
app_id=io.github.quellbrook.statistics

destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT
DESTDIR=$destdir "$cmake" --install "$build" --prefix /usr >/dev/null

expected="usr/bin/quellbrook-statistics
usr/libexec/quellbrook-statistics/quellbrook-statistics-picture
usr/libexec/quellbrook-statistics/quellbrook-statistics-window
usr/share/applications/$app_id.desktop
usr/share/doc/quellbrook-statistics/changelog.gz
usr/share/doc/quellbrook-statistics/copyright
usr/share/icons/hicolor/scalable/apps/$app_id.svg
usr/share/man/man1/quellbrook-statistics.1.gz
usr/share/metainfo/$app_id.metainfo.xml"
# A static command (every build but the sanitizers') comes with its note to lintian.
if ! readelf -l "$destdir/usr/bin/quellbrook-statistics" | grep -q INTERP; then
    expected=$(echo "$expected"; echo "usr/share/lintian/overrides/quellbrook-statistics")
    expected=$(LC_ALL=C sort <<<"$expected")
fi
installed=$(cd "$destdir" && find . -type f -printf '%P\n' | LC_ALL=C sort)
if [[ "$installed" != "$expected" ]]; then
    echo "Installed files differ from the expected ones:"
    diff <(echo "$expected") <(echo "$installed") || true
    exit 1
fi
if [[ ! -x "$destdir/usr/bin/quellbrook-statistics" ]]; then
    echo "The installed program is not executable."
    exit 1
fi
# The installed command starts the installed window program: only that one names the platform it
# could not open.
if reason=$(QT_QPA_PLATFORM=no-such-platform "$destdir/usr/bin/quellbrook-statistics" 2>&1); then
    echo "The window opened on a platform that does not exist."
    exit 1
fi
if [[ "$reason" != *"cannot open the window"*"no-such-platform"* ]]; then
    echo "The installed command did not start the window program: $reason"
    exit 1
fi
# A desktop shows a blank square for an entry whose icon it cannot find.
icon=$(sed -n 's/^Icon=//p' "$destdir/usr/share/applications/$app_id.desktop")
if [[ ! -f "$destdir/usr/share/icons/hicolor/scalable/apps/$icon.svg" ]]; then
    echo "The desktop entry's icon \"$icon\" is not installed."
    exit 1
fi
# The tree as a software centre sees it: the metainfo's launchable names the installed desktop entry.
"$appstreamcli" validate-tree --no-net --strict "$destdir/usr"
