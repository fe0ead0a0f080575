#!/bin/sh
# The peer of `quellbrook-statistics --export OUT.png --size 1280x800 --average 30 FILE`: mawk computes
# the 30-day moving average (bench/moving-average.awk) and gnuplot draws it beside the figures
# (bench/moving-average.gp) as a 1280x800 PNG.
#
#   bench/moving-average-peer.sh FILE OUT.png
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# gnuplot is a peer, not one of ours: installed where missing, as the shared comparison does.
command -v gnuplot >/dev/null || "$here/../scripts/install-deps.sh" gnuplot-nox
points=$(mktemp)
trap 'rm -f "$points"' EXIT
mawk -v days=30 -f "$here/moving-average.awk" "$1" > "$points"
gnuplot -e "in='$points'; out='$2'; term='png'" "$here/moving-average.gp"
